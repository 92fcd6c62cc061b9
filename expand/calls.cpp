// The call rule: the rule handler of every _CALL line still in the code
// (one that the read-time expansions left as a call).
//
// A call ends what the registers are known to hold: the called code may
// change any of them.  What stays usable depends on what is called: a
// program function leaves its result in AX and DX, a run-time routine may
// hand back any register, and _SWITCH jumps into the table that follows the
// call.  Relies on the register model's reset and warning check, and on the
// stack clean-up's call-site step, which comes first.
#include "rules/run.h"
#include "flow/flow.h"
#include "registers/contents.h"
#include "rules/handlers.h"
#include "source/text.h"

namespace tpx {

namespace {

bool is_switch_call(const Run& run) { return same_text(run.op1_text, "_SWITCH"); }

bool is_runtime_routine(const Run& run) { return run.op1_text[0] == '_'; }

// « CALL WORD [BX]» with BX undefined is a warning line.
void check_call_operand(Run& run) {
    if (RegisterRecord* r = undefined_source(run, run.current_op1)) warn_undefined(run, r);
    track_flags(run);
}

//    _CALL _SWITCH    the lines after it are a jump table; nothing is defined
//    _CALL _FADD      every register unknown
//    _CALL foo_       AX and DX (the result) unknown, the others undefined
void reset_after_call(Run& run) {
    if (is_switch_call(run)) {
        run.flow.switch_table_count = 1;
        reset_registers(run, REG_UNDEFINED, REG_UNDEFINED);
    } else if (is_runtime_routine(run)) {
        reset_registers(run, REG_UNKNOWN, REG_UNKNOWN);
    } else {
        reset_registers(run, REG_UNKNOWN, REG_UNDEFINED);
    }
}

}  // namespace

int rule_call(Run& run) {
    if (call_site_cleanup(run)) return 1;
    check_call_operand(run);
    run.rules.direction_clear = 0;
    reset_after_call(run);
    return 1;
}

}  // namespace tpx
