// Instruction rules not written yet: each leaves the line to the general
// register update.
#include "driver/run.h"
#include "rules/handlers.h"

namespace tpx {

int rule_lea(Run&) { return 0; }
int rule_les(Run&) { return 0; }
int rule_xchg(Run&) { return 0; }
int rule_sahf(Run&) { return 0; }
int rule_rep(Run&) { return 0; }
int rule_cld(Run&) { return 0; }
int rule_movs(Run&) { return 0; }
int rule_stos(Run&) { return 0; }

}  // namespace tpx
