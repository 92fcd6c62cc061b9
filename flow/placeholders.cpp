// Control-flow steps not written yet: the redundant-code removal pass.
#include "driver/run.h"
#include "flow/flow.h"

namespace tpx {

void remove_redundant_code(Run&) {}

}  // namespace tpx
