// The INC and DEC rules: a register known as a number stays known, one
// more or one less (computed in 16 bits); anything else is forgotten.
//
//   MOV CX,7 / DEC CX    CX is "6"
//   XOR CX,CX / DEC CX   CX is "65535"
//
// Relies on set_content and note_writes of the register contents.  Always 1.
#include "rules/conventions.h"

namespace tpx {

namespace {

void step_register(Run& run, int16_t step) {
    warning_check_operand(run, run.current_op1);
    track_flags(run);
    RegisterRecord* r = run.op1_reg;
    if (r && has_kind(run.op1_flags, KIND_NUMBER)) {
        DecimalText w(static_cast<uint16_t>(content_value(r) + step));
        set_content(run, r, w.text, KIND_NUMBER);
        return;
    }
    note_writes(run, (run.op1_flags & OPND_BYTE) ? 1 : 0);
}

}  // namespace

int rule_inc(Run& run) {
    step_register(run, 1);
    return 1;
}

int rule_dec(Run& run) {
    step_register(run, -1);
    return 1;
}

}  // namespace tpx
