// The register lookup and the two eliminations the driver applies to every
// instruction line before its rule handler: a load that gives a register
// the content it already holds is deleted, and an operand whose value a
// register already holds is replaced by that register.
//
// Relies on the register records (contents and their flags), on the operand
// text forms and the flags-needed test, and on the current-line context:
// for the current line the register operands' flags have been refreshed
// from their records; for any other line they carry the class bits only.
#include <string>

#include "registers/model.h"
#include "registers/contents.h"
#include "registers/predicates.h"
#include "source/editing.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

constexpr uint16_t NOT_COMPARED = REG_CLASS_MASK | REG_BARRIER;

// Lookup orders of the registers that may hold an operand.
constexpr RegisterIndex word_holders[] = {R_SI, R_DI, R_AX, R_CX, R_BX, R_DX, R_ES};
constexpr RegisterIndex byte_holders[] = {R_AL, R_AH, R_CL, R_CH, R_BL, R_BH, R_DL, R_DH};

bool agrees(uint16_t a, uint16_t b) { return ((a ^ b) & ~NOT_COMPARED) == 0; }

// A line with a label of its own keeps it: deleting or replacing the line
// would drop the label that jumps go to.
bool has_own_label(const Line* line) { return line->label[0] && !is_dead(line); }

// The text of the second operand, with the third operand after it when the
// line has one (IMULI SI,WORD _a_,300).
std::string with_third_operand(const Line* line, const char* second) {
    std::string text = second;
    if (line->operand3[0]) text.append(",").append(line->operand3);
    return text;
}

// ---- is_redundant, by opcode ------------------------------------------------------

// MOV r,x: r already holds x.
int redundant_mov(RegisterModel& run, const RegisterRecord* r1, const Operand& source) {
    const char* text = source.text;
    if (source.reg)
        text = source.reg->content_text;
    else if (text[0] == '@')
        text = address_constant_form(run, text);
    return same_text(r1->content_text, text);
}

// LEA r,WORD [BP-6]: r already holds «OFFSET [BP-6]».
int redundant_lea(const RegisterRecord* r1, const Operand& source) {
    std::string offset = std::string("OFFSET ") + address_part(source.text);
    return same_text(r1->content_text, offset.c_str());
}

// LES r,DWORD _p_: r already holds «WORD _p_» and ES «WORD _p_[2]».
int redundant_les(RegisterModel& run, const RegisterRecord* r1, const Operand& source) {
    const RegisterRecord* es = record_at(run, R_ES);
    if (!agrees(es->flags, source.flags)) return 0;
    FarPointer words = split_far_pointer(run, source.text, source.length);
    return same_text(r1->content_text, words.offset_word) &&
           same_text(es->content_text, words.segment_word);
}

// XOR r,r: r already holds zero.  The XOR also clears the carry and sets the
// zero flag, so it goes only when no later line reads the flags.
int redundant_xor(RegisterModel& run, Line* x, const RegisterRecord* r1, const Operand& source) {
    if (source.reg != r1 || !(r1->flags & OPND_ZERO)) return 0;
    return flags_needed(run, x) ? 0 : 1;
}

}  // namespace

RegisterRecord* find_holder(RegisterModel& run, const char* text, uint16_t flags) {
    auto holder = [&](RegisterIndex i) {
        RegisterRecord* r = record_at(run, i);
        return same_content(r->flags, r->content_text, flags, text) ? r : nullptr;
    };
    if (flags & OPND_BYTE) {
        for (RegisterIndex i : byte_holders)
            if (RegisterRecord* r = holder(i)) return r;
        return nullptr;
    }
    for (RegisterIndex i : word_holders)
        if (RegisterRecord* r = holder(i)) return r;
    return nullptr;
}

// CMP WORD _n_,5      -> CMP AX,5     with AX holding «WORD _n_»
// MOV BX,WORD _p_     -> MOV BX,DX    with DX holding «WORD _p_»
// CMP BX,0            -> CMP BX,AX    with AX holding 0
// Any operand the line reads as a value is looked up, numbers and address
// constants included.
int eliminate_memory_reference(RegisterModel& run, Operand* d, uint16_t read_test) {
    Line* line = run.current_line;
    if (!d || !line || d->reg || !(run.current_props & read_test)) return 0;
    if (has_own_label(line)) return 0;
    RegisterRecord* r = find_holder(run, d->text, d->flags);
    if (!r) return 0;
    bool es = r == record_at(run, R_ES);
    if (d == run.current_op2) {
        // ES stands in only as the source of a MOV to a general register.
        bool mov = is_opcode(run.current_opcode, OP_MOV);
        if (es && (!mov || is_segment_register(run.op1_reg))) return 0;
        insert_line(run, line, empty_text, line->mnemonic, run.op1_text,
                    with_third_operand(line, r->name).c_str());
    } else {
        // ES stands in for the first operand only of a PUSH.
        if (es && !is_opcode(run.current_opcode, OP_PUSH)) return 0;
        insert_line(run, line, empty_text, line->mnemonic, r->name,
                    with_third_operand(line, run.op2_text).c_str());
    }
    annotate(line, ANN_MEMORY);
    ++run.lines_improved;
    return 1;
}

int is_redundant(RegisterModel& run) { return run.current_line ? is_redundant(run, run.current_line) : 0; }

// MOV r,r; MOV r,x / LEA / LES with r (and ES) already holding the source;
// XOR r,r with r holding zero and the flags not needed.
int is_redundant(RegisterModel& run, Line* x) {
    if (!x || has_own_label(x)) return 0;
    RegisterRecord* r1 = x->operand1.reg;
    if (!r1) return 0;
    const Operand& source = x->operand2;
    if (is_opcode(x->opcode, OP_MOV) && source.reg == r1) return 1;
    if (source.flags & REG_STATE_BITS) return 0;
    if (!agrees(r1->flags, source.flags)) return 0;
    if (is_opcode(x->opcode, OP_MOV)) return redundant_mov(run, r1, source);
    if (is_opcode(x->opcode, OP_LEA)) return redundant_lea(r1, source);
    if (is_opcode(x->opcode, OP_LES)) return redundant_les(run, r1, source);
    if (is_opcode(x->opcode, OP_XOR)) return redundant_xor(run, x, r1, source);
    return 0;
}

}  // namespace tpx
