// What the instruction rules keep for one run.
#pragma once

#include <cstdint>

namespace tpx {

struct RuleState {
    uint16_t direction_clear = 0;  // a CLD is in force
};

}  // namespace tpx
