// Liveness past jumps, the source conflict test and the plain-span check
// of the combining and substitution rules.
//
// Relies on next_reader (the liveness search), the label table (find
// only), next_code_line and the operand text forms.
#include "combine/window.h"

#include <cstring>

#include "flow/labels.h"
#include "source/pipeline.h"

namespace tpx {

namespace {

// How far down the function a forward jump's label is looked for.  A label
// further away counts as needing every value.
constexpr int TARGET_LOOK_LIMIT = 256;
// How many jumps in a row are followed.
constexpr int JUMP_DEPTH_LIMIT = 4;

bool instruction_without_entry(const Line* l) { return !l->opcode && l->mnemonic[0]; }

bool starts_function(Run& run, const Line* l) {
    return l->label[0] && is_opcode(l->opcode, OP_PUSH) &&
           l->operand1.reg == &run.registers.record[R_BP];
}

// The line directly before the label line of the jump's target, or null
// when the label is not found a little way down the function.
Line* line_before_target(Run& run, const Line* jump) {
    std::string name = text_of(jump->operand1);
    if (name.empty()) return nullptr;
    Line* before = const_cast<Line*>(jump);
    for (int i = 0; i < TARGET_LOOK_LIMIT; ++i) {
        Line* l = next_code_line(run, before);
        if (!l || is_hand_written(l) || starts_function(run, l)) return nullptr;
        if (!is_dead(l) && carries_label(l, name.c_str(), static_cast<int>(name.size())))
            return before;
        before = l;
    }
    return nullptr;
}

bool dead_from(Run& run, RegisterRecord* r, Line* x, int depth) {
    Line* y = next_reader(run, r, x);
    if (!y) return true;
    if (!y->opcode || !is_jump(y->opcode) || depth >= JUMP_DEPTH_LIMIT) return false;
    if (y->marks & reads_bit(run, r)) return false;  // JMP WORD [BX] reads BX
    LabelEntry* e = label_find(run, std::string(text_of(y->operand1)).c_str());
    if (e && (e->flags & LABEL_DEFINED)) return false;  // not a forward jump
    Line* before = line_before_target(run, y);
    if (!before || !dead_from(run, r, before, depth + 1)) return false;
    if (is_opcode(y->opcode, OP_JMP)) return true;
    return dead_from(run, r, y, depth + 1);
}

// Instructions whose register operands are all they read of a register
// family: AL read by ADD AL,5 is AL alone.
bool reads_only_operands(const Line* l) {
    constexpr IntegerOpcode plain[] = {OP_MOV, OP_ADD, OP_ADC, OP_SUB, OP_SBB, OP_CMP,
                                       OP_AND, OP_OR,  OP_XOR, OP_TEST, OP_INC, OP_DEC,
                                       OP_NEG, OP_NOT, OP_SHL, OP_SHR, OP_SAR, OP_ROL,
                                       OP_ROR, OP_XCHG};
    for (IntegerOpcode op : plain)
        if (is_opcode(l->opcode, op)) return true;
    return false;
}

// Line l reads the register h itself (or the whole register h is a half of),
// not only h's other half: MOV BYTE _c_,AL does not read AH.
bool reads_half(Run& run, const Line* l, RegisterRecord* h) {
    if (!(l->marks & reads_bit(run, h))) return false;
    if (!reads_only_operands(l)) return true;
    if (address_uses(run, l->operand1, h) || address_uses(run, l->operand2, h)) return true;
    for (const Operand* d : {&l->operand1, &l->operand2}) {
        if (!d->reg || !same_family(run, d->reg, h) || !is_part(d->reg, h)) continue;
        if (d == &l->operand1 && (l->opcode->properties & OPC_DEST1)) continue;  // MOV AH,5
        return true;
    }
    return false;
}

// Line l writes h (all of h's family, or h itself).
bool writes_half(Run& run, const Line* l, RegisterRecord* h) {
    if (!(l->marks & writes_bit(run, h))) return false;
    RegisterRecord* w = l->operand1.reg;
    if (!w || !same_family(run, w, h)) return true;  // an implied write of the whole
    return w == h || is_part(w, h);
}

bool is_line_directive(const Line* l) { return is_opcode(l->opcode, OP_LINE); }

// ---- memory written by a line -----------------------------------------------

// Base and first byte of a memory operand without address registers:
// «WORD _x_[2]» is "_x_" and 2, «BYTE [BP-5]» is "[BP" and -5.
struct Place {
    std::string base;
    int offset = 0;
    int size = 2;
};

Place place_of(const Operand& d) {
    Place p;
    std::string t = text_of(d);
    if (t.size() > 2 && t[2] == ':') t = t.substr(3);
    if (t.rfind("BYTE ", 0) == 0) p.size = 1;
    else if (t.rfind("DWORD ", 0) == 0) p.size = 4;
    else if (t.rfind("QWORD ", 0) == 0) p.size = 8;
    else if (t.rfind("TBYTE ", 0) == 0) p.size = 10;
    else if (d.flags & OPND_BYTE) p.size = 1;
    std::string a = address_part(t.c_str());
    if (a.empty() || a.back() != ']') {
        p.base = a;
        return p;
    }
    std::string q = a.substr(0, a.size() - 1);
    size_t start = q.size();
    while (start > 0 && q[start - 1] >= '0' && q[start - 1] <= '9') --start;
    int m = 0;
    for (size_t i = start; i < q.size(); ++i) m = m * 10 + (q[i] - '0');
    if (start < q.size() && start > 0 && (q[start - 1] == '+' || q[start - 1] == '-')) {
        if (q[start - 1] == '-') m = -m;
        --start;
    }
    if (start > 0 && q[start - 1] == '[') --start;
    p.base = q.substr(0, start);
    p.offset = m;
    return p;
}

constexpr uint16_t POINTER_BITS = OPND_SI | OPND_DI | OPND_BX | OPND_ES;

// A store to w may change the memory that src names.
bool may_alias(const Operand& w, const Operand& src) {
    if ((w.flags | src.flags) & POINTER_BITS) return true;
    Place a = place_of(w);
    Place b = place_of(src);
    if (a.base != b.base) return false;
    return a.offset < b.offset + b.size && b.offset < a.offset + a.size;
}

bool writes_memory_operand(const Line* l, const Operand& d) {
    if (!is_memory_operand(d)) return false;
    uint16_t p = l->opcode->properties;
    if (&d == &l->operand1) return (p & (OPC_WRITES1 | OPC_DEST1)) != 0;
    return (p & OPC_EXCHANGE) != 0;  // XCHG AX,WORD _x_
}

// Calls and string stores write memory that no operand names.
bool writes_unnamed_memory(const Line* l) {
    return is_opcode(l->opcode, OP_CALL) || is_opcode(l->opcode, OP_REP) ||
           is_opcode(l->opcode, OP_MOVSB) || is_opcode(l->opcode, OP_MOVSW) ||
           is_opcode(l->opcode, OP_STOSB) || is_opcode(l->opcode, OP_STOSW);
}

// A push writes the word below SP, which a read through BP (or a pointer)
// may name: a freed local or pushed temporary that is read back.
bool writes_stack_word(const Line* l) {
    return is_opcode(l->opcode, OP_PUSH) || is_opcode_186(l->opcode, OP_ENTER);
}

// Any store: through an operand, a string instruction, a push or a call.
bool writes_any_memory(const Line* l) {
    uint16_t p = l->opcode->properties;
    if ((p & OPC_WRITES1) && !l->operand1.reg && l->operand1.text[0]) return true;
    if ((p & OPC_EXCHANGE) && !l->operand2.reg && l->operand2.text[0]) return true;
    return writes_unnamed_memory(l) || is_opcode(l->opcode, OP_PUSH);
}

bool is_transfer(const Line* l) {
    return is_jump(l->opcode) || is_opcode(l->opcode, OP_CALL) || is_opcode(l->opcode, OP_RET);
}

bool changes_stack_pointer(const Line* l) {
    return is_opcode(l->opcode, OP_PUSH) || is_opcode(l->opcode, OP_POP) ||
           is_opcode(l->opcode, OP_CALL) || is_opcode(l->opcode, OP_RET) ||
           is_opcode_186(l->opcode, OP_ENTER) || is_opcode_186(l->opcode, OP_LEAVE);
}

bool is_string_instruction(const Line* l) {
    return is_opcode(l->opcode, OP_REP) || is_opcode(l->opcode, OP_MOVSB) ||
           is_opcode(l->opcode, OP_MOVSW) || is_opcode(l->opcode, OP_STOSB) ||
           is_opcode(l->opcode, OP_STOSW);
}

}  // namespace

// A call changes everything; MUL, DIV and CWD change AX or DX without
// naming them.
bool changes_register(Run& run, const Line* l, RegisterRecord* g) {
    uint16_t p = l->opcode->properties;
    if (is_opcode(l->opcode, OP_CALL)) return true;
    RegisterState& s = run.registers;
    if (has_family(run, g)) {
        if (line_writes(run, l, g)) return true;
        if ((p & OPC_IMPL_AX) && same_family(run, g, &s.record[R_AX])) return true;
        if ((p & OPC_IMPL_DX) && same_family(run, g, &s.record[R_DX])) return true;
        if (is_string_instruction(l) &&
            (same_family(run, g, &s.record[R_SI]) || same_family(run, g, &s.record[R_DI]) ||
             same_family(run, g, &s.record[R_CX])))
            return true;
    }
    if (g == &s.record[R_SP] && changes_stack_pointer(l)) return true;
    if (g == &s.record[R_BP] && is_opcode_186(l->opcode, OP_LEAVE)) return true;
    if (same_family(run, l->operand1.reg, g) && (p & (OPC_WRITES1 | OPC_DEST1))) return true;
    return (p & OPC_EXCHANGE) && same_family(run, l->operand2.reg, g);
}

bool plain_between(const Line* from, const Line* to) {
    for (const Line* l = from->next; l && l != to; l = l->next) {
        if (is_dead(l)) continue;
        if (l->label[0] || is_hand_written(l) || instruction_without_entry(l)) return false;
    }
    return true;
}

bool dead_after(Run& run, RegisterRecord* r, Line* x) {
    if (!has_family(run, r)) return false;
    bool dead = dead_from(run, r, x, 0);
    // A tool that records the run's rewrites is told what the rewrite relies on.
    if (dead && run.recorder) run.recorder->register_dead_after(x, r->index);
    return dead;
}

namespace {

bool half_dead_from(Run& run, RegisterRecord* h, Line* x) {
    for (Line* l = next_code_line(run, x); l; l = next_code_line(run, l)) {
        if (is_dead(l)) continue;
        if (is_hand_written(l) || l->label[0]) return false;
        if (!l->opcode) {
            if (instruction_without_entry(l)) return false;
            continue;
        }
        if (is_line_directive(l)) return true;
        if (reads_half(run, l, h)) return false;
        if (writes_half(run, l, h)) return true;
        if (is_jump(l->opcode) || is_opcode(l->opcode, OP_RET)) return dead_after(run, h, x);
    }
    return true;
}

}  // namespace

// A tool that records the run's rewrites is told what the rewrite relies on.
bool half_dead_after(Run& run, RegisterRecord* h, Line* x) {
    bool dead = half_dead_from(run, h, x);
    if (dead && run.recorder) run.recorder->register_dead_after(x, h->index);
    return dead;
}

bool conflicts_with_source(Run& run, const Line* l, const Operand& src, SourceConflict test) {
    if (!l->opcode) return true;
    if (test == SourceConflict::any_store_or_jump) {
        if (is_transfer(l)) return true;
        if (!src.reg && writes_any_memory(l)) return true;
    }
    if (RegisterRecord* s = src.reg) return changes_register(run, l, s);
    if (src.flags & OPND_SI && changes_register(run, l, &run.registers.record[R_SI])) return true;
    if (src.flags & OPND_DI && changes_register(run, l, &run.registers.record[R_DI])) return true;
    if (src.flags & OPND_BX && changes_register(run, l, &run.registers.record[R_BX])) return true;
    if (src.flags & OPND_BP && changes_register(run, l, &run.registers.record[R_BP])) return true;
    if (src.flags & OPND_ES && changes_register(run, l, &run.registers.record[R_ES])) return true;
    if (!is_memory_operand(src)) return false;
    if (writes_unnamed_memory(l)) return true;
    if (writes_stack_word(l) && (src.flags & (OPND_BP | OPND_BX | OPND_SI | OPND_DI))) return true;
    for (const Operand* d : {&l->operand1, &l->operand2})
        if (writes_memory_operand(l, *d) && may_alias(*d, src)) return true;
    return false;
}

bool source_survives_until(Run& run, Line* from, Line* to, const Operand& src) {
    for (Line* l = next_live_line(run, from); l; l = next_live_line(run, l)) {
        if (l == to) return true;
        if (conflicts_with_source(run, l, src)) return false;
    }
    return false;
}

std::string source_text(Run& run, const Operand& src) {
    if (src.text[0] == '@') return address_constant_form(run, src.text);
    return text_of(src);
}

}  // namespace tpx
