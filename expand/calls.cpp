// The call rule: what a call that is still in the code does to the
// registers.
#include "driver/run.h"
#include "rules/handlers.h"

namespace tpx {

int rule_call(Run&) { return 0; }

}  // namespace tpx
