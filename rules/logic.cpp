// The XOR, AND, OR and TEST rules: operations with a constant that change
// nothing are dropped, a constant that only sets the flags becomes OR r,r,
// the byte split, and the zero load XOR r,r folded into the one line that
// reads it.  AND and OR leave a test for zero for the next line.
//
// Relies on the flags tracker, the flags-needed test, the liveness search,
// the byte form of the register contents and on the steps of the
// substitution and floating-point subsystems.  XOR, AND and OR always give
// 1; TEST gives 0 unless it was rewritten.
#include <cstring>

#include "rules/steps.h"
#include "rules/conventions.h"

namespace tpx {

namespace {

// OR AX,0 with the flags needed -> OR AX,AX
bool flags_only(Run& run) {
    insert_after_current(run, "OR", run.op1_reg->name, run.op1_reg->name);
    return rewritten(run, ANN_SIMPLIFIED, run.lines_improved);
}

bool deleted(Run& run) { return rewritten(run, ANN_UNNECESSARY, run.lines_removed); }

// OR x,0 and XOR x,0 change nothing but the flags.  1 when rewritten; 0
// leaves the line to its register update.
int nothing_changed(Run& run, bool flags) {
    if (!flags) return deleted(run);
    if (run.op1_reg) return flags_only(run);
    return 0;
}

// ---- XOR ----------------------------------------------------------------

// U's first operand is r, or memory addressed through r (or through the
// word register r is a half of): the zero of r is part of what U reads or
// where it writes, not just its source value.
bool first_operand_uses(const Run& run, const Line* u, const RegisterRecord* r) {
    if (is_part(r, u->operand1.reg)) return true;
    uint16_t bit = register_table[info_of(run, r).whole].address_bit;
    return bit && (u->operand1.flags & bit);
}

// XOR AX,AX ... MOV WORD _n_,AX  ->  MOV WORD _n_,0  when AX is dead after.
bool absorbed_zero(Run& run) {
    if (!same_register_operands(run)) return false;
    RegisterRecord* r = run.op1_reg;
    Line* u = next_reader(run, r, run.current_line);
    if (!u || u->label[0]) return false;  // a labelled reader keeps its label
    if (u->operand3[0]) return false;     // IMULI t,r,k: r is no mere source
    if (u->operand2.reg != r || !line_has(u, OPC_READS2)) return false;
    if (is_segment_register(u->operand1.reg)) return false;
    if (first_operand_uses(run, u, r)) return false;  // ADD AX,AX; MOV WORD [SI],SI
    if (next_reader(run, r, u)) return false;
    insert_line(run, u, empty_text, u->mnemonic, u->operand1.text, "0");
    annotate(u, ANN_REPLACED);
    return rewritten(run, ANN_ABSORBED, run.lines_removed);
}

int xor_constant(Run& run) {
    bool flags = flags_are_needed(run);
    if (op2_value(run) == 0) return nothing_changed(run, flags);
    if (flags) return 0;
    return byte_split(run, SPLIT_OR_XOR_TEST);
}

void xor_register_update(Run& run) {
    warning_check_operand(run, run.current_op2);
    track_flags(run);
    if (same_register_operands(run))
        set_content(run, run.op1_reg, "0", KIND_NUMBER);
    else
        note_writes(run, byte_operation(run));
}

// ---- AND ----------------------------------------------------------------

// AND AX,WORD _m_ -> AND AL,BYTE _m_       when AH holds zero and no later
//                                          line reads the sign (bit 7 of
//                                          the byte, 0 for the word);
//                 -> AND AH,BYTE _m_[1]    when AL holds zero and no later
//                                          line reads the parity (that of
//                                          a zero low byte for the word).
bool memory_source_on_half(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (holds_zero(high_half(run, r)) && none_read(run, FLAG_S)) {
        insert_after_current(run, "AND", low_half(run, r)->name, byte_form(run, run.op2_text));
        return rewritten(run, ANN_SIZE, run.lines_improved);
    }
    if (holds_zero(low_half(run, r)) && none_read(run, FLAG_P)) {
        const char* low = byte_form(run, run.op2_text);
        const char* upper =
            displace_operand(run, low, static_cast<int>(std::strlen(low)), 1, nullptr);
        insert_after_current(run, "AND", high_half(run, r)->name, upper);
        return rewritten(run, ANN_SIZE, run.lines_improved);
    }
    return false;
}

// r already has nothing set above its low byte: a byte register, or a word
// register known as a number below 256.
bool fits_in_low_byte(const RegisterRecord* r) {
    if (is_byte_register(r)) return true;
    return holds_number(r) && high_byte(content_value(r)) == 0;
}

int and_constant(Run& run) {
    bool flags = flags_are_needed(run);
    uint16_t v = op2_value(run);
    if (v == 0 && !flags) {
        // AND AX,0 -> MOV AX,0
        insert_after_current(run, "MOV", run.op1_text, "0");
        return rewritten(run, ANN_STRENGTH, run.lines_improved);
    }
    RegisterRecord* r = run.op1_reg;
    if (v == 255 && r && fits_in_low_byte(r)) {
        // AND AL,255 -> OR AL,AL with the flags needed, else nothing.
        if (!flags) return deleted(run);
        if (is_byte_register(r)) return flags_only(run);
        return 0;
    }
    if (flags) return 0;
    return byte_split(run, SPLIT_AND);
}

void and_register_update(Run& run) {
    warning_check(run);
    track_flags(run);
    RegisterRecord* r = run.op1_reg;
    if (!r) {
        note_writes(run, byte_operation(run));
        return;
    }
    record_zero_test(run, r);
    if (!has_halves(r)) {
        note_operand_write(run, run.current_op1);
        return;
    }
    // A half that holds zero still does; the rest is unknown.
    forget_register(run, r);
    RegisterRecord* high = high_half(run, r);
    RegisterRecord* low = low_half(run, r);
    if (holds_zero(low)) {
        forget_register(run, high);
    } else if (holds_zero(high)) {
        forget_register(run, low);
    } else {
        forget_register(run, high);
        forget_register(run, low);
    }
}

// ---- OR -----------------------------------------------------------------

// SUB AX,BX / OR AX,AX / JZ L -> SUB AX,BX / JZ L: the flags already
// describe AX as far as JZ reads them (not so for JL: OR clears the
// overflow flag that SUB may set).
bool flags_already_set(Run& run) {
    if (!same_register_operands(run)) return false;
    const RegisterState& s = run.registers;
    if (run.op1_reg != s.flags_register) return false;
    if (!(s.flags_setter & (OPC_CARRY | OPC_ZFLAG)) || !only_zero_flag_read(run)) return false;
    return deleted(run);
}

int or_constant(Run& run) {
    bool flags = flags_are_needed(run);
    if (op2_value(run) == 0) return nothing_changed(run, flags);
    if (flags) return 0;
    return byte_split(run, SPLIT_OR_XOR_TEST);
}

void or_register_update(Run& run) {
    warning_check(run);
    track_flags(run);
    if (same_register_operands(run))
        record_zero_test(run, run.op1_reg);
    else
        note_writes(run, byte_operation(run));
}

}  // namespace

int rule_xor(Run& run) {
    if (register_substitution(run)) return 1;
    if (xor_zero_load(run)) return 1;
    if (!carries_label(run)) {
        if (absorbed_zero(run)) return 1;
        if (op2_is_number(run) && xor_constant(run)) return 1;
    }
    xor_register_update(run);
    return 1;
}

int rule_and(Run& run) {
    if (!carries_label(run)) {
        if (has_halves(run.op1_reg) && op2_is_memory(run)) {
            if (memory_source_on_half(run)) return 1;
        } else if (op2_is_number(run) && and_constant(run)) {
            return 1;
        }
    }
    and_register_update(run);
    return 1;
}

int rule_or(Run& run) {
    if (!carries_label(run)) {
        if (flags_already_set(run)) return 1;
        if (op2_is_number(run) && or_constant(run)) return 1;
    }
    or_register_update(run);
    return 1;
}

// TEST only sets the flags, so a split must keep those that later lines
// read.  TEST AX,0F00H on AH alone keeps the zero and the sign flag (bit 15
// of the word is bit 7 of AH) but not the parity, which the word test takes
// from a zero low byte; TEST AX,0C0H on AL alone keeps the zero flag and
// the parity but not the sign: bit 7 of AL is the sign of the byte test,
// and the word test's sign is 0.
bool test_split_keeps_flags(Run& run) {
    uint16_t v = op2_value(run);
    if (low_byte(v) == 0) return none_read(run, FLAG_P);
    return none_read(run, FLAG_S);
}

int rule_test(Run& run) {
    if (carries_label(run) || !op2_is_number(run)) return 0;
    if (!test_split_keeps_flags(run)) return 0;
    return byte_split(run, SPLIT_OR_XOR_TEST);
}

}  // namespace tpx
