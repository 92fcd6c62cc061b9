// Expansion steps and rules not written yet: each reports that it has not
// dealt with the line.
#include "driver/run.h"
#include "expand/expand.h"
#include "rules/handlers.h"

namespace tpx {

void fp_call_expansion(Run&, Line*) {}
void fp_constant_scan(Run&, const std::string&) {}
int fp_step(Run&) { return 0; }

int rule_fld(Run&) { return 0; }
int rule_fstp(Run&) { return 0; }
int rule_fst(Run&) { return 0; }
int rule_fstsw(Run&) { return 0; }
int rule_fild(Run&) { return 0; }
int rule_fistp(Run&) { return 0; }

int mov_steps(Run&) { return 0; }
int xor_zero_load(Run&) { return 0; }
int cwd_integer_load(Run&) { return 0; }

}  // namespace tpx
