// What the control-flow subsystem keeps for one run.
#pragma once

#include <cstdint>

namespace tpx {

struct LabelEntry;
struct Opcode;

struct FlowState {
    LabelEntry* labels = nullptr;  // the label table, most recently found first
    uint16_t code_unreachable = 1;
    uint16_t switch_table_count = 0;
    const Opcode* previous_opcode = nullptr;
};

}  // namespace tpx
