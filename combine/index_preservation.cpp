// Index register preservation, the first step of the ADD rule: an ADD to
// an index register whose only reader is the next line is folded into that
// line's address, so the index register keeps its value.
//
//   ADD SI,4 / ADD SI,AX           ->  LEA DI,WORD [SI+4] / ADD DI,AX
//   ADD SI,BX / MOV AX,WORD [SI]   ->  MOV AX,WORD [SI+BX]
//   ADD BX,WORD _d_ / MOV AL,BYTE [BX]
//                                  ->  MOV DI,WORD _d_ / MOV AL,BYTE [BX+DI]
//   ADD SP,4 / ... / MOV SP,BP     ->  the ADD goes: SP is set again
//
// Each is made only when no later line reads the flags the ADD set.
// Relies on the register choice, the liveness search and the operand forms.
#include <string>

#include "combine/combine.h"
#include "combine/window.h"

namespace tpx {

namespace {

RegisterRecord* reg(Run& run, RegisterIndex i) { return &run.registers.record[i]; }

bool is_index(Run& run, const RegisterRecord* g) {
    return g == reg(run, R_BX) || g == reg(run, R_SI) || g == reg(run, R_DI);
}

bool names_register(const Line* l, const RegisterRecord* g) {
    return l->operand1.reg == g || l->operand2.reg == g;
}

// ADD SP,n with SP set again before anything uses it: by MOV SP,... or
// LEAVE.  A call, push, pop, jump, return or label on the way keeps it.
int stack_adjustment_dropped(Run& run) {
    RegisterRecord* sp = reg(run, R_SP);
    for (Line* l = next_code_line(run, run.current_line); l; l = next_code_line(run, l)) {
        if (is_hand_written(l)) return 0;
        if (is_dead(l)) continue;
        if (l->label[0]) return 0;
        if (!l->opcode) {
            if (l->mnemonic[0]) return 0;  // an instruction the rules do not know
            continue;
        }
        if (line_is(l, OP_CALL) || line_is(l, OP_PUSH) || line_is(l, OP_POP) ||
            line_is(l, OP_RET) || is_jump(l->opcode))
            return 0;
        if ((line_is(l, OP_MOV) && l->operand1.reg == sp) || is_opcode_186(l->opcode, OP_LEAVE)) {
            annotate(run.current_line, ANN_UNNECESSARY);
            run.lines_removed += 1;
            return 1;
        }
        if (l->operand2.reg == sp || l->operand1.reg == sp) return 0;  // SP read on the way
    }
    return 0;
}

// ADD SI,4 / ADD SI,AX  ->  LEA DI,WORD [SI+4] / ADD DI,AX     (SI dead afterwards)
// ADD SI,4 / MOV AX,SI  ->  LEA DI,WORD [SI+4] / MOV AX,DI
int constant_into_free_register(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    if (!l1 || l1->operand3[0] || !plain_between(run.current_line, l1)) return 0;
    const Operand& a = l1->operand1;
    const Operand& b = l1->operand2;
    bool first = a.reg == r && b.reg != r && !address_uses(run, b, r);
    bool second = !first && b.reg == r && a.reg != r && !address_uses(run, a, r);
    if (!first && !second) return 0;
    if (same_family(run, a.reg, r) && a.reg != r) return 0;
    if (!dead_after(run, r, l1)) return 0;
    RegisterRecord* g = register_choice(run, nullptr, nullptr);
    if (!g || names_register(l1, g)) return 0;
    if (first)
        insert_line(run, l1, empty_text, l1->mnemonic, g->name, text_of(b).c_str());
    else
        insert_line(run, l1, empty_text, l1->mnemonic, text_of(a).c_str(), g->name);
    std::string sum = std::string("WORD [") + r->name + "+" + text_of(*run.current_op2) + "]";
    insert_line(run, l1, empty_text, "LEA", g->name, sum.c_str());
    annotate(l1, ANN_INDEX_PRESERVED);
    annotate(run.current_line, ANN_INDEX_PRESERVED);
    return 1;
}

// h may take the value: it holds nothing wanted (undefined, behind a
// barrier, or dead after the current line) or holds the value already.
bool usable(Run& run, RegisterRecord* h, const char* t) {
    if (is_undefined(h) || (h->flags & REG_BARRIER)) return true;
    if (t && is_known(h) && same_text(h->content_text, t)) return true;
    return dead_after(run, h, run.current_line);
}

RegisterRecord* second_index(Run& run, const char* t) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* s = run.op2_reg;
    if (r == reg(run, R_BX)) {
        if ((s == reg(run, R_SI) || s == reg(run, R_DI)) && usable(run, s, t)) return s;
        if (usable(run, reg(run, R_DI), t)) return reg(run, R_DI);
        if (usable(run, reg(run, R_SI), t)) return reg(run, R_SI);
        return nullptr;
    }
    return usable(run, reg(run, R_BX), t) ? reg(run, R_BX) : nullptr;
}

// ADD SI,BX / MOV AX,WORD [SI]  ->  MOV AX,WORD [SI+BX]
int sum_into_address(Run& run) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* s = run.op2_reg;
    const Operand& src = *run.current_op2;
    if (!is_known(r) && s && !is_known(s)) return 0;
    Line* l1 = lookahead_at(run, 1);
    if (!l1 || l1->operand3[0] || !line_reads(run, l1, r) || !plain_between(run.current_line, l1))
        return 0;
    bool reloads = line_has(l1, OPC_DEST1) && l1->operand1.reg == r;
    if (!reloads && !dead_after(run, r, l1)) return 0;
    // r may stand in L1 only inside the brackets (or as the register L1 reloads).
    if (same_family(run, l1->operand2.reg, r)) return 0;
    if (same_family(run, l1->operand1.reg, r) && !reloads) return 0;
    std::string text;
    const char* t = nullptr;
    if (s) {
        if (is_known(s)) t = s->content_text;
    } else {
        text = source_text(run, src);
        t = text.c_str();
    }
    RegisterRecord* g = second_index(run, t);
    if (!g) return 0;
    if (g != s && names_register(l1, g)) return 0;
    uint16_t own = info_of(run, r).address_bit;
    std::string a = text_of(l1->operand1);
    std::string b = text_of(l1->operand2);
    if ((l1->operand2.flags & OPND_ADDRESS_REGS) == own && !l1->operand2.reg)
        b = displace_operand(run, b.c_str(), static_cast<int>(b.size()), 0, g->name);
    else if ((l1->operand1.flags & OPND_ADDRESS_REGS) == own && !l1->operand1.reg)
        a = displace_operand(run, a.c_str(), static_cast<int>(a.size()), 0, g->name);
    else
        return 0;
    insert_line(run, l1, empty_text, l1->mnemonic, a.c_str(), b.c_str());
    if (g != s) {
        insert_line(run, l1, empty_text, "MOV", g->name, source_text(run, src).c_str());
        run.lines_added += 1;
    }
    annotate(l1, ANN_INDEX_PRESERVED);
    annotate(run.current_line, ANN_INDEX_PRESERVED);
    run.lines_removed += 1;
    return 1;
}

}  // namespace

int index_register_preservation(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (!r || carries_label(run) || flags_are_needed(run)) return 0;
    if (r == reg(run, R_SP)) return op2_is_number(run) ? stack_adjustment_dropped(run) : 0;
    if (!is_index(run, r)) return 0;
    if (op2_is_number(run)) return constant_into_free_register(run);
    if (is_segment_register(run.op2_reg)) return 0;
    return sum_into_address(run);
}

}  // namespace tpx
