// Expansion steps and rules not written yet: each reports that it has not
// dealt with the line.
#include "rules/run.h"
#include "expand/expand.h"
#include "rules/handlers.h"

namespace tpx {

// Has no return value, so unlike the handlers below it cannot tell its caller through a result
// that nothing was scanned.
void fp_constant_scan(Run&, const std::string&) { NOT_BUILT("floating-point constant scan (switch 7)"); }

// Zero has the sense it has in rule_ret: no line was put in place of the current one.
int rule_fld(Run&) {
    NOT_BUILT("FLD rule (switch 7)");
    return 0;
}
int rule_fstp(Run&) {
    NOT_BUILT("FSTP rule (switch 7)");
    return 0;
}
int rule_fst(Run&) {
    NOT_BUILT("FST rule (switch 7)");
    return 0;
}
int rule_fstsw(Run&) {
    NOT_BUILT("FSTSW rule (switch 7)");
    return 0;
}
int rule_fild(Run&) {
    NOT_BUILT("FILD rule (switch 7)");
    return 0;
}
int rule_fistp(Run&) {
    NOT_BUILT("FISTP rule (switch 7)");
    return 0;
}

// As in call_site_cleanup, a step's 0 means the line was not replaced.
int mov_steps(Run&) {
    NOT_BUILT("floating-point and segment steps of the MOV rule");
    return 0;
}
int xor_zero_load(Run&) {
    NOT_BUILT("floating-point zero load of the XOR rule");
    return 0;
}
int cwd_integer_load(Run&) {
    NOT_BUILT("integer load step of the CWD rule");
    return 0;
}

}  // namespace tpx
