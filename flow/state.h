// What the control-flow subsystem keeps for one run.
#pragma once

namespace tpx {

struct FlowState {
};

}  // namespace tpx
