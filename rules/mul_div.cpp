// The CWD, DIV/IDIV and IMUL rules.
//
//   MOV AX,3 / CWD          DX is "0"
//   MOV BX,10 / DIV BX      DH is "0": the remainder fits in DL
//   IMUL WORD [BP-4]        MUL WORD [BP-4] when DX is not read
//
// Relies on set_content, note_writes and the liveness search of the
// register contents, and on the multiply and floating-point steps that
// come first.  Always 1.
#include "rules/steps.h"
#include "rules/conventions.h"

namespace tpx {

namespace {

RegisterRecord* reg(Run& run, RegisterIndex i) { return register_at(run, i); }

// AX holds a non-negative number: its sign extension is 0.
bool non_negative_number(const RegisterRecord* ax) {
    return holds_number(ax) && ax->content_text[0] != '-' && content_value(ax) < 32768;
}

void division_warning(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (r && (run.op1_flags & REG_UNDEFINED)) {
        warn_undefined(run, r);
        return;
    }
    RegisterRecord* dx = reg(run, R_DX);
    if (!(run.op1_flags & OPND_BYTE) && is_undefined(dx)) {
        warn_undefined(run, dx);
        return;
    }
    RegisterRecord* ax = reg(run, R_AX);
    if (is_undefined(ax)) warn_undefined(run, ax);
}

// DIV by a word register known as at most 256.
bool small_divisor(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (!is_current(run, OP_DIV) || !r || (run.op1_flags & OPND_BYTE)) return false;
    return holds_number(r) && content_value(r) <= 256;
}

}  // namespace

int rule_cwd(Run& run) {
    if (cwd_integer_load(run)) return 1;
    RegisterRecord* ax = reg(run, R_AX);
    if (is_undefined(ax)) warn_undefined(run, ax);
    track_flags(run);
    if (non_negative_number(ax))
        set_content(run, reg(run, R_DX), "0", KIND_NUMBER);
    else
        note_writes(run, 0);
    return 1;
}

int rule_div(Run& run) {
    division_warning(run);
    track_flags(run);
    if (small_divisor(run)) {
        note_writes(run, 0);
        set_content(run, reg(run, R_DH), "0", KIND_NUMBER);
        return 1;
    }
    note_writes(run, (run.op1_flags & OPND_BYTE) ? 1 : 0);
    return 1;
}

// IMUL x -> MUL x: the low word of the product is the same, the high word
// in DX is not (IMUL BX with AX=FFFE, BX=3 leaves DX=FFFF, MUL BX 0002, and
// no CWD after MUL gives the high word of a product that does not fit in a
// word), so an IMUL whose DX a later line may read stays.  A byte IMUL
// leaves its product in AH and AL, whose high byte differs between the two,
// so it is kept and only updated (as is a line with a label of its own).
// The carry and overflow flags of MUL say whether the unsigned product
// fits in a word, those of IMUL whether the signed one does: IMUL BX / JO L
// keeps its IMUL.
int rule_imul(Run& run) {
    if (rule_mul(run)) return 1;
    if ((run.op1_flags & OPND_BYTE) || carries_label(run) || flags_are_needed(run) ||
        high_word_read(run, run.current_line)) {
        general_update(run);
        return 1;
    }
    insert_after_current(run, "MUL", run.op1_text, run.op2_text);
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

}  // namespace tpx
