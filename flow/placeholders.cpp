// Control-flow steps not written yet: the redundant-code removal pass.
#include "driver/run.h"
#include "flow/flow.h"
#include "rules/handlers.h"

namespace tpx {

void remove_redundant_code(Run&) { NOT_BUILT("redundant-code removal (switch R)"); }

}  // namespace tpx
