// The CMP rule: a compare with 0 that the flags already answer is dropped
// or becomes OR r,r; a compare of a word register whose other half is zero
// is done on one byte; otherwise the comparison is recorded for the line
// after it.
//
// Relies on the flags tracker and the comparison record of the register
// state, and on the look-ahead line L1.  Always 1.
#include "rules/conventions.h"

namespace tpx {

namespace {

// The flags still describe r, set by an arithmetic or a logical
// instruction, as far as the lines after the compare read them: only the
// zero flag, by a JZ or JNZ with no further reader of the flags after it.
// The carry and overflow flags of SUB AX,BX are not those of CMP AX,0 (both
// 0), so SUB AX,BX / CMP AX,0 / JL L keeps its compare.
bool flags_describe(Run& run, const RegisterRecord* r) {
    const RegisterState& s = run.registers;
    if (r != s.flags_register) return false;
    if (!(s.flags_setter & (OPC_CARRY | OPC_ZFLAG))) return false;
    return only_zero_flag_read(run);
}

// SUB AX,BX / CMP AX,0 / JZ L  ->  SUB AX,BX / JZ L
// CMP AX,0 / JNZ L             ->  OR AX,AX / JNZ L
bool compare_with_zero(Run& run) {
    if (!(run.op2_flags & OPND_ZERO)) return false;
    RegisterRecord* r = run.op1_reg;
    if (flags_describe(run, r)) return rewritten(run, ANN_UNNECESSARY, run.lines_removed);
    if (!line_has(lookahead1(run), OPC_ZJUMP)) return false;
    insert_after_current(run, "OR", r->name, r->name);
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

// CMP AX,512 -> CMP AH,2  when AL holds zero and no later line reads the
// parity (that of a zero low byte in the word compare);
// CMP AX,5 -> CMP AL,5    when AH holds zero and no later line reads the
// sign or the overflow: every reader counts, not just the next jump
// (CMP AX,200 / JZ L1 / JL L2 keeps the word compare, since for AL = 100
// the byte compare is greater where the word compare is less).  The zero
// and carry flags of the two compares agree.
bool compare_one_byte(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (!has_halves(r)) return false;
    uint16_t v = op2_value(run);
    if (low_byte(v) == 0 && holds_zero(low_half(run, r)) && none_read(run, FLAG_P | FLAG_A)) {
        DecimalText high(high_byte(v));
        insert_after_current(run, "CMP", high_half(run, r)->name, high.text);
        return rewritten(run, ANN_SIZE, run.lines_improved);
    }
    if (high_byte(v) == 0 && holds_zero(high_half(run, r)) && none_read(run, FLAG_S | FLAG_O)) {
        insert_after_current(run, "CMP", low_half(run, r)->name, run.op2_text);
        return rewritten(run, ANN_SIZE, run.lines_improved);
    }
    return false;
}

// CMP writes nothing; it leaves what it compared for the next line.
void compare_register_update(Run& run) {
    warning_check(run);
    track_flags(run);
    RegisterRecord* r = run.op1_reg;
    if (!r) return;
    if (RegisterRecord* s = run.op2_reg)
        record_comparison(run, r, run.op2_flags, s->content_text, s->content_length);
    else
        record_comparison(run, r, run.op2_flags, run.op2_text, run.op2_length);
}

}  // namespace

int rule_cmp(Run& run) {
    if (run.op1_reg && op2_is_number(run) && !carries_label(run)) {
        if (compare_with_zero(run) || compare_one_byte(run)) return 1;
    }
    compare_register_update(run);
    return 1;
}

}  // namespace tpx
