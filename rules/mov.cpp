// The MOV rule: the steps of the other subsystems in their order, the MOV
// rules of this file, and the register update of a MOV.
//
// Relies on the register contents (set_content, note_operand_write, the
// flags-needed test, the "@" address-constant form), on the register choice
// of the substitution step, and on the current-line context.  Always 1.
#include <cstring>

#include "rules/steps.h"
#include "rules/conventions.h"

namespace tpx {

namespace {

bool is_bp_or_sp(const RegisterRecord* r) {
    return r && r->name[1] == 'P';  // BP, SP
}

// Operand d is addressed through register r (MOV SI,WORD [SI+2]).
bool addressed_through(const Run& run, uint16_t operand_flags, const RegisterRecord* r) {
    uint16_t bit = info_of(run, r).address_bit;
    return bit && (operand_flags & bit);
}

// A load of r from memory addressed through r or through the word register
// that r is a half of: MOV BL,BYTE [BX+1] changes BX, so the operand names
// other memory afterwards and BL cannot be known as it.
bool loaded_through_itself(const Run& run, uint16_t operand_flags, const RegisterRecord* r) {
    uint16_t bit = register_table[info_of(run, r).whole].address_bit;
    return bit && (operand_flags & bit);
}

// SP, BP, DS, SS and CS are not walked by the memory writes, so a memory
// content given to them would outlive a store to that memory: a load gives
// them only a constant content (anything else leaves them unknown), and a
// store of one of them leaves it as it was.
bool takes_memory_content(const Run& run, const RegisterRecord* r) {
    return index_of(run, r) < GENERAL_REGISTERS;
}

uint16_t content_flags_for(const Run& run, const RegisterRecord* r, uint16_t f) {
    if (!takes_memory_content(run, r) && known_state(f) && !(f & OPND_CONST))
        return REG_UNKNOWN;
    return f;
}

// ---- the MOV rules (r is a register other than BP and SP) ---------------------

// MOV r,0 -> XOR r,r  when the flags are not needed.
bool zero_by_xor(Run& run, uint16_t v) {
    if (v != 0 || flags_are_needed(run)) return false;
    insert_after_current(run, "XOR", run.op1_reg->name, run.op1_reg->name);
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

// MOV r,1 -> INC r  when r holds zero and the flags are not needed.
bool one_by_inc(Run& run, uint16_t v) {
    if (v != 1 || !holds_zero(run.op1_reg) || flags_are_needed(run)) return false;
    insert_after_current(run, "INC", run.op1_reg->name, empty_text);
    return rewritten(run, ANN_REPLACED, run.lines_improved);
}

// MOV AX,7 -> MOV AL,7  when AH holds zero.
bool load_low_half(Run& run, uint16_t v) {
    if (!has_halves(run.op1_reg) || high_byte(v) != 0) return false;
    if (!holds_zero(high_half(run, run.op1_reg))) return false;
    insert_after_current(run, "MOV", low_half(run, run.op1_reg)->name, run.op2_text);
    return rewritten(run, ANN_SIZE, run.lines_improved);
}

// MOV AX,512 -> MOV AH,2  when AL holds zero.
bool load_high_half(Run& run, uint16_t v) {
    if (!has_halves(run.op1_reg) || low_byte(v) != 0) return false;
    if (!holds_zero(low_half(run, run.op1_reg))) return false;
    DecimalText high(high_byte(v));
    insert_after_current(run, "MOV", high_half(run, run.op1_reg)->name, high.text);
    return rewritten(run, ANN_SIZE, run.lines_improved);
}

// MOV SI,@DWORD _buf_ -> MOV SI,OFFSET _buf_
// MOV ES,@DWORD _p_+2 -> MOV g,SEG _p_ / MOV ES,g  through a free register g
int address_constant_load(Run& run) {
    char t[CONTENT_CAPACITY + 1];
    const char* form = address_constant_form(run, run.op2_text);
    std::strncpy(t, form, sizeof t - 1);
    t[sizeof t - 1] = '\0';
    RegisterRecord* r = run.op1_reg;
    if (!is_segment_register(r)) {
        insert_after_current(run, "MOV", r->name, t);
        return rewritten(run, ANN_SIMPLIFIED, run.lines_improved);
    }
    RegisterRecord* g = register_choice(run, t, nullptr);
    if (!g) return 0;
    insert_after_current(run, "MOV", r->name, g->name);
    insert_after_current(run, "MOV", g->name, t);
    return rewritten(run, ANN_REPLACED, run.lines_added);
}

int mov_rules(Run& run) {
    if (run.op2_reg) return 0;
    if (op2_is_number(run)) {
        uint16_t v = op2_value(run);
        if (zero_by_xor(run, v) || one_by_inc(run, v) || load_low_half(run, v) ||
            load_high_half(run, v))
            return 1;
    }
    if (run.op2_text[0] == '@') return address_constant_load(run);
    return 0;
}

// ---- the register update of a MOV -------------------------------------------

void mov_register_update(Run& run) {
    warning_check(run);
    track_flags(run);
    note_operand_write(run, run.current_op1);
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* source = run.op2_reg;
    if (r && source) {
        // MOV AX,BX: AX takes BX's content and state.
        if (r == source) return;
        set_content(run, r, source->content_text, content_flags_for(run, r, source->flags));
        return;
    }
    if (r) {
        // MOV AX,WORD _n_; MOV SI,WORD [SI+2] and MOV BL,BYTE [BX+1] leave
        // SI and BL unknown.
        uint16_t f = loaded_through_itself(run, run.op2_flags, r) ? REG_UNKNOWN : run.op2_flags;
        const char* text =
            run.op2_text[0] == '@' ? address_constant_form(run, run.op2_text) : run.op2_text;
        set_content(run, r, text, content_flags_for(run, r, f));
        return;
    }
    if (source && !holds_zero(source)) {
        // MOV WORD _x_,AX: AX is now known as WORD _x_.  MOV WORD _x_,DS
        // leaves DS as it was ("(DATA)"): the store does not change it, and
        // it takes no memory content.
        if (!takes_memory_content(run, source)) return;
        uint16_t f = addressed_through(run, run.op1_flags, source) ? REG_UNKNOWN : run.op1_flags;
        set_content(run, source, run.op1_text, f);
    }
    // A number or address stored to memory: the write is already forgotten.
}

}  // namespace

int rule_mov(Run& run) {
    if (RegisterRecord* r = run.op1_reg) {
        if (register_substitution(run)) return 1;
        if (mov_steps(run)) return 1;
        if (mov_forms_186(run)) return 1;
        if (!is_bp_or_sp(r)) {
            if (mov_combining(run)) return 1;
            if (!carries_label(run) && mov_rules(run)) return 1;
        }
    }
    mov_register_update(run);
    return 1;
}

}  // namespace tpx
