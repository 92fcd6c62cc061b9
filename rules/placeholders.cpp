// Instruction rules not written yet: each leaves the line to the general
// register update.
#include "driver/run.h"
#include "rules/handlers.h"

namespace tpx {

int rule_mov(Run&) { return 0; }
int rule_cmp(Run&) { return 0; }
int rule_add(Run&) { return 0; }
int rule_test(Run&) { return 0; }
int rule_or(Run&) { return 0; }
int rule_and(Run&) { return 0; }
int rule_xor(Run&) { return 0; }
int rule_inc(Run&) { return 0; }
int rule_sub(Run&) { return 0; }
int rule_shift(Run&) { return 0; }
int rule_imul(Run&) { return 0; }
int rule_dec(Run&) { return 0; }
int rule_div(Run&) { return 0; }
int rule_cwd(Run&) { return 0; }
int rule_lea(Run&) { return 0; }
int rule_les(Run&) { return 0; }
int rule_xchg(Run&) { return 0; }
int rule_sahf(Run&) { return 0; }
int rule_rep(Run&) { return 0; }
int rule_cld(Run&) { return 0; }
int rule_movs(Run&) { return 0; }
int rule_stos(Run&) { return 0; }

}  // namespace tpx
