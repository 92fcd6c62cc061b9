// Three-line renaming: a value loaded into r, changed once and moved on is
// computed where it is wanted (rules R1 to R5 in their order).
//
//   MOV AX,WORD _i_ / SHL AX,1 / MOV BX,AX   ->  MOV BX,WORD _i_ / SHL BX,1
//   MOV SI,BX / LEA SI,WORD [SI+4] / PUSH SI ->  ADD BX,4 / PUSH BX
//   MOV AX,BX / ADD AX,CX / PUSH AX          ->  ADD BX,CX / PUSH BX
//   MOV AX,WORD _a_ / ADD AX,CX / MOV CX,AX  ->  ADD CX,WORD _a_
//   MOV AX,WORD _a_ / INC AX / MOV WORD _a_,AX  ->  INC WORD _a_
//   MOV AX,5 / SUB AX,BX / MOV BX,AX         ->  SUB BX,5 / NEG BX
//
// The current line is MOV r,src without a label; L1 and L2 are the next two
// live lines.  Every rewrite but R1 and R2 leaves r without the value, so it
// is made only when no later line needs r; one that leaves another register
// with another value only when that register is not needed either; one that
// adds or drops a flag-setting line only when no later line reads the
// flags.  The register a rewrite gives a new value is one the mark words
// follow (AX to DX, SI, DI and their halves): BP, SP and the segment
// registers never are.  The line between is one of the integer table whose
// operands say all it reads and writes: no multiply, divide or CWD (they
// use AX and DX unnamed), no port access, no exchange.
//
// Relies on the liveness search (next_reader, dead_after), the flags-needed
// test, the content lookup, the source conflict test and the plain-span
// check of the combining rules, and the addend text of the LEA rule.
#include <functional>
#include <string>

#include "combine/combine.h"
#include "combine/window.h"
#include "rules/address.h"

namespace tpx {

namespace {

// More single shifts than a word has bits are not looked for.
constexpr int SHIFT_RUN_LIMIT = 16;

const Operand& source(const Run& run) { return *run.current_op2; }

void annotate_all(std::initializer_list<Line*> lines, const char* annotation) {
    for (Line* l : lines) annotate(l, annotation);
}

// A register a rewrite may give a new value.
bool changeable(Run& run, const RegisterRecord* g) {
    return has_family(run, g) && !is_segment_register(g);
}

bool is_shl_one(const Line* l, const RegisterRecord* r) {
    return line_is(l, OP_SHL) && l->operand1.reg == r && operand_is(l->operand2, "1");
}

bool is_push_of(const Line* l, const RegisterRecord* r) {
    return line_is(l, OP_PUSH) && l->operand1.reg == r && is_absent(l->operand2);
}

// MOV t,r with a register t.
bool is_copy_of(const Line* l, const RegisterRecord* r) {
    return is_mov(l) && l->operand1.reg && l->operand2.reg == r;
}

// The operand is r, a part of r, or is addressed through r.
bool involves(Run& run, const Operand& d, const RegisterRecord* r) {
    return same_family(run, d.reg, r) || address_uses(run, d, r);
}

bool is_integer_instruction(const Line* l) {
    std::less<const Opcode*> before;
    return l->opcode && !before(l->opcode, &integer_opcodes[0]) &&
           before(l->opcode, &integer_opcodes[INTEGER_OPCODE_COUNT]);
}

// JMP, _RET, _CALL, the string instructions and IMULI end the renaming.
bool in_stop_list(const Line* l) {
    for (IntegerOpcode op : {OP_JMP, OP_RET, OP_CALL, OP_REP, OP_MOVSW, OP_MOVSB, OP_STOSW, OP_STOSB})
        if (line_is(l, op)) return true;
    return is_opcode_186(l->opcode, OP_IMULI);
}

// An instruction whose operands name all it reads and writes, that may
// be written again with other operands.
bool renamable_operation(const Line* l) {
    if (!is_integer_instruction(l) || l->operand3[0]) return false;
    if (line_has(l, OPC_IMPL_AX | OPC_IMPL_DX | OPC_EXCHANGE)) return false;
    return !line_is(l, OP_IN) && !line_is(l, OP_OUT) && !line_is(l, OP_LINE);
}

// OP d,... with a memory operand d in place of a register.
bool takes_memory_first(const Line* l) { return !line_is(l, OP_LEA) && !line_is(l, OP_LES); }

// d may be loaded from src in one MOV.
bool accepts(const Operand& d, const Operand& src) {
    if (is_segment_register(d.reg))
        return is_memory_operand(src) || (src.reg && !is_segment_register(src.reg));
    if (d.reg) return true;
    return !is_memory_operand(src);
}

std::string text(const Operand& d) { return text_of(d); }
const char* mnemonic(const Line* l) { return l->mnemonic; }

// ---- R1 ---------------------------------------------------------------------------

// MOV AX,WORD _i_ / SHL AX,1 / SHL AX,1 / MOV BX,AX
//     ->  MOV BX,WORD _i_ / SHL BX,1 / SHL BX,1            (AX dead afterwards)
int r1_shifted_copy(Run& run) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    Line* shifts[SHIFT_RUN_LIMIT];
    int n = 0;
    Line* p = lookahead_at(run, 1);
    while (n < SHIFT_RUN_LIMIT && is_shl_one(p, r)) {
        shifts[n++] = p;
        p = next_live_line(run, p);
    }
    if (n == 0 || !is_copy_of(p, r)) return 0;
    RegisterRecord* t = p->operand1.reg;
    if (!changeable(run, t) || same_family(run, t, r)) return 0;
    // The source is read after the shifts of r.
    if (address_uses(run, src, r)) return 0;
    if (!plain_between(run.current_line, p) || !dead_after(run, r, p)) return 0;
    for (int i = 0; i < n; ++i) insert_line(run, p, empty_text, "SHL", t->name, "1");
    insert_line(run, p, empty_text, "MOV", t->name, source_text(run, src).c_str());
    for (int i = 0; i < n; ++i) annotate(shifts[i], ANN_SUBSTITUTED);
    annotate(run.current_line, ANN_SUBSTITUTED);
    annotate(p, ANN_UNNECESSARY);
    run.lines_removed += 1;
    return 1;
}

// ---- R2 ---------------------------------------------------------------------------

// MOV AX,WORD _i_ / SHL AX,1 / SHL AX,1  ->  MOV AX,DX
// when DX holds WORD _i_ shifted twice and no later line reads the flags of
// the shifts.
int r2_doubled_value_held(Run& run) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    if (!is_shl_one(l1, r) || !is_shl_one(l2, r)) return 0;
    std::string shifted = text(src) + "<<";
    RegisterRecord* g = find_holder(run, shifted.c_str(), src.flags);
    if (!g || is_segment_register(g) || same_family(run, g, r)) return 0;
    if (flags_needed(run, l2) || !plain_between(run.current_line, l2)) return 0;
    insert_line(run, l2, empty_text, "MOV", r->name, g->name);
    annotate_all({l2, l1, run.current_line}, ANN_REPLACED);
    run.lines_removed += 2;
    return 1;
}

// ---- R3 ---------------------------------------------------------------------------

bool is_index_register(Run& run, const RegisterRecord* g) {
    return g == register_at(run, R_BX) || g == register_at(run, R_SI) ||
           g == register_at(run, R_DI);
}

// MOV SI,BX / LEA SI,WORD [SI+4] / PUSH SI  ->  ADD BX,4 / PUSH BX
// (BX dead afterwards; the ADD sets flags, so none may be read after).
int r3_lea_then_push(Run& run) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* s = source(run).reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    if (!line_is(l1, OP_LEA) || l1->operand1.reg != r || !is_push_of(l2, r)) return 0;
    if (!s || !is_index_register(run, r)) return 0;
    const Operand& m = l1->operand2;
    if ((m.flags & OPND_ADDRESS_REGS) != info_of(run, r).address_bit) return 0;
    if (!changeable(run, s) || same_family(run, s, r) || !dead_after(run, s, l2)) return 0;
    if (flags_needed(run, l2)) return 0;
    std::string displacement = address_addend(text(m).c_str());
    if (displacement.empty()) return 0;
    insert_line(run, l2, empty_text, "PUSH", s->name, empty_text);
    insert_line(run, l2, empty_text, "ADD", s->name, displacement.c_str());
    annotate_all({l2, l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- R4 ---------------------------------------------------------------------------

// MOV AX,BX / ADD AX,CX / PUSH AX  ->  ADD BX,CX / PUSH BX   (BX dead afterwards)
int r4_operate_and_push(Run& run) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* s = source(run).reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    if (l1->operand1.reg != r || !is_push_of(l2, r)) return 0;
    if (!s || !changeable(run, s) || same_family(run, s, r)) return 0;
    if (!dead_after(run, s, l2)) return 0;
    insert_line(run, l2, empty_text, "PUSH", s->name, empty_text);
    insert_line(run, l2, empty_text, mnemonic(l1), s->name, text(l1->operand2).c_str());
    annotate_all({l2, l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- R5 ---------------------------------------------------------------------------

int combined_three(Run& run, Line* l1, Line* l2, int removed) {
    annotate_all({l2, l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += removed;
    return 1;
}

// MOV r,src / OP r,x / MOV t,r
int r5_into_register(Run& run, Line* l1, Line* l2, RegisterRecord* t) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    const Operand& x = l1->operand2;
    std::string s = source_text(run, src);
    if (!changeable(run, t) || same_family(run, t, r)) return 0;
    bool src_as_operand = !is_segment_register(src.reg);
    if (x.reg == t) {
        // MOV AX,WORD _a_ / ADD AX,CX / MOV CX,AX  ->  ADD CX,WORD _a_
        if (line_has(l1, OPC_COMMUTE) && line_has(l1, OPC_WRITES1) && src_as_operand) {
            insert_line(run, l2, empty_text, mnemonic(l1), t->name, s.c_str());
            return combined_three(run, l1, l2, 2);
        }
        // MOV AX,5 / SUB AX,BX / MOV BX,AX  ->  SUB BX,5 / NEG BX
        if (line_is(l1, OP_SUB) && src_as_operand && !flags_needed(run, l2)) {
            insert_line(run, l2, empty_text, "NEG", t->name, empty_text);
            insert_line(run, l2, empty_text, "SUB", t->name, s.c_str());
            return combined_three(run, l1, l2, 1);
        }
        return 0;
    }
    // MOV AX,BX / ADD AX,5 / MOV BX,AX  ->  ADD BX,5
    if (src.reg == t) {
        insert_line(run, l2, empty_text, mnemonic(l1), t->name, text(x).c_str());
        return combined_three(run, l1, l2, 2);
    }
    // MOV AX,WORD _a_ / ADD AX,5 / MOV BX,AX  ->  MOV BX,WORD _a_ / ADD BX,5
    // x may not read t: SHL AX,CL with t CX would shift by the new CL.
    if (involves(run, x, t) || !accepts(l2->operand1, src)) return 0;
    insert_line(run, l2, empty_text, mnemonic(l1), t->name, text(x).c_str());
    insert_line(run, l2, empty_text, "MOV", t->name, s.c_str());
    return combined_three(run, l1, l2, 1);
}

// MOV r,src / OP r,x / MOV d,r with a memory operand d.
int r5_into_memory(Run& run, Line* l1, Line* l2) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    const Operand& x = l1->operand2;
    const Operand& d = l2->operand1;
    if (address_uses(run, d, r) || !takes_memory_first(l1)) return 0;
    if (RegisterRecord* s = src.reg) {
        // MOV AX,BX / ADD AX,5 / MOV WORD _a_,AX  ->  ADD BX,5 / MOV WORD _a_,BX
        // The store's address may not use BX, which the ADD changes first.
        if (!changeable(run, s) || same_family(run, s, r) || address_uses(run, d, s)) return 0;
        if (!dead_after(run, s, l2)) return 0;
        insert_line(run, l2, empty_text, "MOV", text(d).c_str(), s->name);
        insert_line(run, l2, empty_text, mnemonic(l1), s->name, text(x).c_str());
        return combined_three(run, l1, l2, 1);
    }
    // The value is read, changed and stored back where it came from.
    if (text(src) != text(d) || address_uses(run, src, r)) return 0;
    if (x.reg || is_absent(x) || (x.flags & OPND_CONST)) {
        // MOV AX,WORD _a_ / INC AX / MOV WORD _a_,AX  ->  INC WORD _a_
        insert_line(run, l2, empty_text, mnemonic(l1), text(d).c_str(), text(x).c_str());
        return combined_three(run, l1, l2, 2);
    }
    // MOV AX,WORD _a_ / SUB AX,WORD _b_ / MOV WORD _a_,AX
    //     ->  MOV AX,WORD _b_ / SUB WORD _a_,AX
    insert_line(run, l2, empty_text, mnemonic(l1), text(d).c_str(), r->name);
    insert_line(run, l2, empty_text, "MOV", r->name, text(x).c_str());
    return combined_three(run, l1, l2, 1);
}

// Line X, between the load and the copy, may change src: a register src is
// addressed through, the memory src names, or src itself.
bool disturbs_source(Run& run, const Line* x, const Operand& src) {
    const Operand& w = x->operand1;
    if (w.reg && address_uses(run, src, w.reg)) return true;
    if (is_memory_operand(src) && line_has(x, OPC_WRITES1) && (w.flags & (OPND_SI | OPND_DI | OPND_BX)))
        return true;
    if (text(w) == text(src)) return true;
    return conflicts_with_source(run, x, src);
}

// MOV AX,WORD _a_ / X / MOV BX,AX  ->  X / MOV BX,WORD _a_
// and MOV BX,WORD _a_ / X when X changes what WORD _a_ reads.
int r5_across_line(Run& run, Line* l1, Line* l2) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    RegisterRecord* t = l2->operand1.reg;
    if (!t || !changeable(run, t) || same_family(run, t, r)) return 0;
    if (line_reads(run, l1, r) || line_writes(run, l1, r) || changes_register(run, l1, r)) return 0;
    if (!accepts(l2->operand1, src)) return 0;
    std::string s = source_text(run, src);
    std::string a = text(l1->operand1);
    std::string b = text(l1->operand2);
    if (!disturbs_source(run, l1, src)) {
        insert_line(run, l2, empty_text, "MOV", t->name, s.c_str());
        insert_line(run, l2, empty_text, mnemonic(l1), a.c_str(), b.c_str());
        return combined_three(run, l1, l2, 1);
    }
    // t is loaded before X now: X may neither read nor change it.
    if (line_reads(run, l1, t) || changes_register(run, l1, t)) return 0;
    insert_line(run, l2, empty_text, mnemonic(l1), a.c_str(), b.c_str());
    insert_line(run, l2, empty_text, "MOV", t->name, s.c_str());
    return combined_three(run, l1, l2, 1);
}

int r5_operate_and_move(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    if (!is_mov(l2) || l2->operand2.reg != r || is_absent(l1->operand1)) return 0;
    if (l1->operand1.reg == r) {
        if (RegisterRecord* t = l2->operand1.reg) return r5_into_register(run, l1, l2, t);
        if (is_memory_operand(l2->operand1)) return r5_into_memory(run, l1, l2);
        return 0;
    }
    return r5_across_line(run, l1, l2);
}

}  // namespace

int three_line_renaming(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    if (!l1 || !l2 || !r || is_segment_register(r)) return 0;
    if (r1_shifted_copy(run) || r2_doubled_value_held(run)) return 1;
    if (!plain_between(run.current_line, l2) || !dead_after(run, r, l2)) return 0;
    if (r3_lea_then_push(run)) return 1;
    const Operand& x = l1->operand2;
    if (involves(run, x, r) || line_has(l1, OPC_CONDJUMP) || in_stop_list(l1)) return 0;
    if (!renamable_operation(l1)) return 0;
    if (line_is(l2, OP_PUSH)) return r4_operate_and_push(run);
    return r5_operate_and_move(run);
}

}  // namespace tpx
