// Instruction combining: a MOV into a register merged with the lines that
// follow it (rules T and S, then M1 to M8 in their order).
//
// The current line is MOV r,src; L1 to L4 are the look-ahead lines.  A
// rewrite annotates the lines it replaces and inserts the new lines after
// the last of them; the inserted lines meet their own rules when they
// become current.  A rewrite that leaves a register with another value is
// made only when no later line needs that register (dead_after), one that
// drops flags only when no later line reads them.  Only M1b rewrites a
// labelled line: its inserted line takes the label over.
//
// Relies on the liveness search and flags-needed test, the operand text
// forms, the label table's hand-on note and the constant multiply and
// shift reductions of the strength-reduction rules.
#include <string>

#include "combine/combine.h"
#include "combine/window.h"
#include "flow/flow.h"

namespace tpx {

namespace {

const Operand& source(const Run& run) { return *run.current_op2; }

void annotate_all(std::initializer_list<Line*> lines, const char* annotation) {
    for (Line* l : lines) annotate(l, annotation);
}

bool is_zero_test_of(const Line* l, const RegisterRecord* r) {
    if (!l || l->operand1.reg != r) return false;
    if (line_is(l, OP_OR)) return l->operand2.reg == r;
    return line_is(l, OP_CMP) && !l->operand2.reg && (l->operand2.flags & OPND_ZERO);
}

bool is_or_self(const Line* l, const RegisterRecord* r) {
    return line_is(l, OP_OR) && l->operand1.reg == r && l->operand2.reg == r;
}

// MOV t,0 with a register t.
bool is_register_cleared(const Line* l) {
    return is_mov(l) && l->operand1.reg && !l->operand2.reg && (l->operand2.flags & OPND_ZERO);
}

// MOV t,r with a register t.
bool is_copy_of(const Line* l, const RegisterRecord* r) {
    return is_mov(l) && l->operand1.reg && l->operand2.reg == r;
}

bool is_shl_of(const Line* l, const RegisterRecord* r) {
    return line_is(l, OP_SHL) && l->operand1.reg == r;
}

// An ordinary instruction that may be moved past a register load: not a
// jump, call, return or LINE, and with no third operand to lose.
bool movable(const Line* l) {
    if (!l->opcode || is_jump(l->opcode) || l->operand3[0]) return false;
    return !is_opcode(l->opcode, OP_CALL) && !is_opcode(l->opcode, OP_RET) &&
           !is_opcode(l->opcode, OP_LINE);
}

// l neither reads nor changes register g.
bool leaves_alone(Run& run, const Line* l, RegisterRecord* g) {
    return !line_reads(run, l, g) && !changes_register(run, l, g);
}

// ---- rule T -------------------------------------------------------------------

// MOV AX,WORD _f / AND AX,4 / OR AX,AX / JZ L        ->  TEST WORD _f,4 / JZ L
// MOV AX,WORD _f / AND AX,4 / OR AX,AX / MOV AX,0 / JZ L
//                                  ->  TEST WORD _f,4 / MOV AX,0 / JZ L
// The flags of the TEST are those of the AND and the zero test.
int rule_t(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    Line* l3 = lookahead_at(run, 3);
    Line* l4 = lookahead_at(run, 4);
    if (!line_is(l1, OP_AND) || l1->operand1.reg != r) return 0;
    const Operand& m = l1->operand2;
    if (address_uses(run, m, r) || same_family(run, m.reg, r)) return 0;
    Line* last;
    if (line_has(l3, OPC_CONDJUMP) && is_zero_test_of(l2, r)) {
        last = l3;
    } else if (is_or_self(l2, r) && is_register_cleared(l3) && line_has(l4, OPC_CONDJUMP)) {
        last = l4;
    } else {
        return 0;
    }
    const Operand& src = source(run);
    if (is_segment_register(src.reg)) return 0;
    std::string a, b;
    if ((src.reg || is_memory_operand(src)) && is_immediate_operand(m)) {
        a = source_text(run, src);
        b = text_of(m);
    } else if (m.reg || (is_memory_operand(m) && (src.reg || is_immediate_operand(src)))) {
        a = text_of(m);
        b = source_text(run, src);
    } else {
        return 0;
    }
    if (!plain_between(run.current_line, last) || !dead_after(run, r, l2)) return 0;
    insert_line(run, l2, empty_text, "TEST", a.c_str(), b.c_str());
    annotate_all({l2, l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 2;
    return 1;
}

// ---- rule S -------------------------------------------------------------------

// MOV AX,WORD _i / MOV DX,0 / SHL AX,1 / MOV BX,AX
//                             ->  MOV BX,WORD _i / MOV DX,0 / SHL BX,1
// (and the same with a second SHL AX,q2 before the copy).
int rule_s(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    Line* l3 = lookahead_at(run, 3);
    Line* l4 = lookahead_at(run, 4);
    if (!is_shl_of(l2, r) || !movable(l1) || !leaves_alone(run, l1, r)) return 0;
    const Operand* second_shift = nullptr;
    Line* copy;
    if (is_mov(l3)) {
        copy = l3;
    } else if (is_shl_of(l3, r) && is_copy_of(l4, r)) {
        second_shift = &l3->operand2;
        copy = l4;
    } else {
        return 0;
    }
    if (!is_copy_of(copy, r)) return 0;
    RegisterRecord* t = copy->operand1.reg;
    if (is_segment_register(t) || !has_family(run, t) || same_family(run, t, r)) return 0;
    if (!leaves_alone(run, l1, t)) return 0;
    // SHL CX,CL would shift by the new CX.
    if (same_family(run, l2->operand2.reg, t)) return 0;
    if (second_shift && same_family(run, second_shift->reg, t)) return 0;
    if (!plain_between(run.current_line, copy) || !dead_after(run, r, copy)) return 0;
    const Operand& src = source(run);
    if (second_shift)
        insert_line(run, copy, empty_text, "SHL", t->name, text_of(*second_shift).c_str());
    insert_line(run, copy, empty_text, "SHL", t->name, text_of(l2->operand2).c_str());
    insert_line(run, copy, empty_text, l1->mnemonic, text_of(l1->operand1).c_str(),
                text_of(l1->operand2).c_str());
    insert_line(run, copy, empty_text, "MOV", t->name, source_text(run, src).c_str());
    if (second_shift) annotate(l3, ANN_COMBINED);
    annotate_all({copy, l2, l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- M1 -------------------------------------------------------------------------

// MOV AX,BX / MOV CX,AX  ->  MOV CX,BX     (AX dead afterwards)
// and both go when CX already holds what BX holds.  A labelled MOV AX,BX
// hands its label to the new line.
int rule_m1(Run& run, bool labelled) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* s = source(run).reg;
    Line* l1 = lookahead_at(run, 1);
    if (!s || !is_copy_of(l1, r)) return 0;
    RegisterRecord* t = l1->operand1.reg;
    if (!plain_between(run.current_line, l1) || !dead_after(run, r, l1)) return 0;
    if (!labelled && is_known(s) && is_known(t) &&
        same_content(s->flags, s->content_text, t->flags, t->content_text)) {
        annotate_all({run.current_line, l1}, ANN_REDUNDANT);
        run.lines_removed += 2;
        return 1;
    }
    if (is_segment_register(s) && is_segment_register(t)) return 0;
    Line* copy = insert_line(run, l1, run.current_line->label, "MOV", t->name, s->name);
    if (labelled) label_handed_on(run, copy);
    annotate_all({l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- M2 -------------------------------------------------------------------------

bool is_string_operation(const std::string& s) {
    return s == "MOVSB" || s == "MOVSW" || s == "STOSB" || s == "STOSW";
}

RegisterRecord* reg(Run& run, RegisterIndex i) { return &run.registers.record[i]; }

// MOV CX,2 / ... / MOV AX,DS / MOV ES,AX / CLD / REP MOVSB
//                 ->  ... / MOV AX,WORD [SI] / MOV WORD [DI],AX
int two_byte_move(Run& run, Line* u) {
    Line* l3 = lookahead_at(run, 3);
    Line* l4 = lookahead_at(run, 4);
    if (!is_mov(l3) || l3->operand1.reg != reg(run, R_AX) || l3->operand2.reg != reg(run, R_DS))
        return 0;
    if (!is_mov(l4) || l4->operand1.reg != reg(run, R_ES) || l4->operand2.reg != reg(run, R_AX))
        return 0;
    Line* cld = next_live_line(run, l4);
    if (!line_is(cld, OP_CLD) || next_live_line(run, cld) != u) return 0;
    for (RegisterIndex i : {R_AX, R_ES, R_SI, R_DI, R_CX})
        if (!dead_after(run, reg(run, i), u)) return 0;
    insert_line(run, u, empty_text, "MOV", "WORD [DI]", "AX");
    insert_line(run, u, empty_text, "MOV", "AX", "WORD [SI]");
    annotate_all({run.current_line, l3, l4, cld, u}, ANN_COMBINED);
    run.lines_removed += 3;
    return 1;
}

// MOV CX,7 / REP STOSB  ->  MOV CX,3 / MOV AH,AL / REP STOSW / STOSB
// MOV CX,1 / REP MOVSB  ->  MOVSB;   MOV CX,0 / REP MOVSB  ->  nothing
int byte_string_run(Run& run, Line* u, const std::string& op, uint16_t n) {
    uint16_t h = static_cast<uint16_t>(n / 2);
    bool stores = op[0] == 'S';
    if (h == 0 && !dead_after(run, reg(run, R_CX), u)) return 0;
    if (h != 0 && stores && !half_dead_after(run, reg(run, R_AH), u)) return 0;
    if (n & 1) {
        insert_line(run, u, empty_text, op.c_str(), empty_text, empty_text);
        run.lines_added += 1;
    }
    if (h != 0) {
        std::string words = op;
        words[4] = 'W';
        DecimalText count(h);
        insert_line(run, run.current_line, empty_text, "MOV", "CX", count.text);
        insert_line(run, u, empty_text, "REP", words.c_str(), empty_text);
        run.lines_added += 2;
        if (stores) {
            insert_line(run, u, empty_text, "MOV", "AH", "AL");
            run.lines_added += 1;
        }
    }
    annotate_all({run.current_line, u}, ANN_REPLACED);
    run.lines_removed += 2;
    return 1;
}

// MOV CX,3 / REP MOVSW  ->  MOVSW / MOVSW / MOVSW
int word_string_run(Run& run, Line* u, const std::string& op, uint16_t n) {
    if (n > 4 || !dead_after(run, reg(run, R_CX), u)) return 0;
    for (uint16_t i = 0; i < n; ++i) insert_line(run, u, empty_text, op.c_str(), empty_text, empty_text);
    run.lines_added += n;
    annotate_all({run.current_line, u}, ANN_REPLACED);
    run.lines_removed += 2;
    return 1;
}

// Register g is still undefined when U comes: no line from the current one
// up to U loads it.
bool undefined_at(Run& run, RegisterIndex i, Line* u) {
    RegisterRecord* g = reg(run, i);
    if (!is_undefined(g)) return false;
    for (Line* l = next_live_line(run, run.current_line); l && l != u; l = next_live_line(run, l))
        if (changes_register(run, l, g)) return false;
    return true;
}

// The single string instructions warn about an undefined ES, SI, DI or AL
// where REP does not: a rewrite must not bring a warning the input did
// not have.
bool string_registers_defined(Run& run, Line* u, const std::string& op) {
    RegisterIndex read = op[0] == 'M' ? R_SI : R_AL;
    for (RegisterIndex i : {R_ES, R_DI, read})
        if (undefined_at(run, i, u)) return false;
    return true;
}

// The string instructions run forwards: a CLD stands between the current
// line and U, or one is in force.  Run backwards, a word store covers other
// bytes than two byte stores.
bool runs_forwards(Run& run, Line* u) {
    if (run.rules.direction_clear) return true;
    for (Line* l = next_live_line(run, run.current_line); l && l != u; l = next_live_line(run, l))
        if (line_is(l, OP_CLD)) return true;
    return false;
}

int string_count(Run& run, Line* u, uint16_t n) {
    std::string op = text_of(u->operand1);
    if (!is_string_operation(op) || !string_registers_defined(run, u, op)) return 0;
    if (!runs_forwards(run, u)) return 0;
    if (op[4] == 'B') {
        if (n == 2 && op == "MOVSB" && two_byte_move(run, u)) return 1;
        return byte_string_run(run, u, op, n);
    }
    return word_string_run(run, u, op, n);
}

// MOV AX,5 / ADD AX,BX  ->  ADD BX,5 / MOV AX,BX        (BX dead afterwards)
// MOV AX,1234H / AND AX,WORD _m  ->  MOV AX,WORD _m / AND AX,1234H
int commuted_constant(Run& run, Line* u, uint16_t n) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    if (u != l1 || l1->operand1.reg != r || !line_has(u, OPC_COMMUTE) || u->operand3[0]) return 0;
    if (line_has(u, OPC_EXCHANGE)) return 0;  // XCHG AX,WORD _x_ stores AX
    const Operand& x = u->operand2;
    std::string src = text_of(source(run));
    if (RegisterRecord* s = x.reg) {
        // TEST leaves AX as it was: MOV AX,s would give it another value.
        if (line_is(u, OP_TEST) || !has_family(run, s) || is_segment_register(s)) return 0;
        if (same_family(run, s, r) || !dead_after(run, s, u)) return 0;
        insert_line(run, u, empty_text, "MOV", r->name, s->name);
        insert_line(run, u, empty_text, u->mnemonic, s->name, src.c_str());
        annotate_all({u, run.current_line}, ANN_REPLACED);
        return 1;
    }
    if (!is_memory_operand(x) || line_is(u, OP_TEST) || address_uses(run, x, r)) return 0;
    // Left to the byte split of the AND and OR rules.
    if (has_halves(r)) {
        if (line_is(u, OP_AND) && (high_byte(n) == 0 || low_byte(n) == 0)) return 0;
        if (line_is(u, OP_OR) && (high_byte(n) == 0xFF || low_byte(n) == 0xFF)) return 0;
    }
    insert_line(run, u, empty_text, u->mnemonic, r->name, src.c_str());
    insert_line(run, u, empty_text, "MOV", r->name, text_of(x).c_str());
    annotate_all({u, run.current_line}, ANN_REPLACED);
    return 1;
}

// The next reader of r after the current line, when a rule may join the
// two: it carries no label and nothing unseen stands between them.
Line* joinable_reader(Run& run) {
    Line* u = next_reader(run, run.op1_reg, run.current_line);
    if (!u || u->label[0] || !plain_between(run.current_line, u)) return nullptr;
    return u;
}

int rule_m2(Run& run) {
    if (!is_number_operand(source(run))) return 0;
    Line* u = joinable_reader(run);
    if (!u) return 0;
    uint16_t n = op2_value(run);
    if (run.op1_reg == reg(run, R_CX) && line_is(u, OP_REP) && string_count(run, u, n)) return 1;
    return commuted_constant(run, u, n);
}

// ---- M3 -------------------------------------------------------------------------

// MOV AX,WORD _i / SHL AX,1  ->  MOV AX,DX   when DX holds WORD _i shifted once
int rule_m3(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    const Operand& src = source(run);
    if (!is_shl_of(l1, r) || !operand_is(l1->operand2, "1") || !is_memory_operand(src)) return 0;
    std::string shifted = text_of(src) + "<";
    RegisterRecord* g = find_holder(run, shifted.c_str(), src.flags);
    if (!g || g == reg(run, R_ES) || same_family(run, g, r)) return 0;
    if (flags_needed(run, l1) || !plain_between(run.current_line, l1)) return 0;
    insert_line(run, l1, empty_text, "MOV", r->name, g->name);
    annotate_all({l1, run.current_line}, ANN_REPLACED);
    run.lines_removed += 1;
    return 1;
}

// ---- M4 -------------------------------------------------------------------------

// MOV AX,WORD [BP-4] / MOV AL,AH  ->  MOV AL,BYTE [BP-3]
// MOV AX,WORD [BP-4] / MOV AH,AL  ->  MOV AH,BYTE [BP-4]
// The other half is not loaded any more.
int rule_m4(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    const Operand& src = source(run);
    if (!is_memory_operand(src) || !has_halves(r) || !is_mov(l1)) return 0;
    RegisterRecord* high = high_half(run, r);
    RegisterRecord* low = low_half(run, r);
    std::string byte = byte_form(run, text_of(src).c_str());
    RegisterRecord* loaded;
    RegisterRecord* other;
    if (l1->operand1.reg == low && l1->operand2.reg == high) {
        byte = displace_operand(run, byte.c_str(), static_cast<int>(byte.size()), 1, nullptr);
        loaded = low;
        other = high;
    } else if (l1->operand1.reg == high && l1->operand2.reg == low) {
        loaded = high;
        other = low;
    } else {
        return 0;
    }
    if (!plain_between(run.current_line, l1) || !half_dead_after(run, other, l1)) return 0;
    insert_line(run, l1, empty_text, "MOV", loaded->name, byte.c_str());
    annotate_all({l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- M5 -------------------------------------------------------------------------

// d may be loaded from src in one MOV.
bool accepts(const Operand& d, const Operand& src) {
    if (is_segment_register(d.reg))
        return is_memory_operand(src) || (src.reg && !is_segment_register(src.reg));
    if (d.reg) return true;
    return !is_memory_operand(src);
}

// MOV AX,BX / MOV CX,5 / MOV DS,AX  ->  MOV CX,5 / MOV DS,BX   (AX dead afterwards)
int rule_m5(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* u = joinable_reader(run);
    if (!is_copy_of(u, r) && !(is_mov(u) && u->operand2.reg == r)) return 0;
    const Operand& d = u->operand1;
    const Operand& src = source(run);
    if (same_family(run, d.reg, r) || address_uses(run, d, r) || !accepts(d, src)) return 0;
    if (!dead_after(run, r, u) || !source_survives_until(run, run.current_line, u, src)) return 0;
    insert_line(run, u, empty_text, "MOV", text_of(d).c_str(), source_text(run, src).c_str());
    annotate_all({u, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- M6 -------------------------------------------------------------------------

// MOV AX,WORD _x / PUSH AX  ->  PUSH WORD _x
// MOV AX,BX / CMP AX,5      ->  CMP BX,5           (AX dead afterwards)
int rule_m6(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    const Operand& src = source(run);
    if (!line_has(l1, OPC_READS1) || l1->operand1.reg != r || l1->operand3[0]) return 0;
    const Operand& x = l1->operand2;
    if (same_family(run, x.reg, r) || address_uses(run, x, r)) return 0;
    if (!src.reg && !is_memory_operand(src)) return 0;
    bool compares = line_is(l1, OP_CMP) || line_is(l1, OP_TEST);
    if (is_memory_operand(src) && !x.reg && compares) return 0;
    bool push = line_is(l1, OP_PUSH);
    if (push && src.reg == reg(run, R_SP)) return 0;
    if (is_segment_register(src.reg) && !push) return 0;
    // MUL AX and DIV DX read the register again as the implied operand.
    uint16_t implied = l1->opcode->properties & (OPC_IMPL_AX | OPC_IMPL_DX);
    if (implied && (same_family(run, r, reg(run, R_AX)) || same_family(run, r, reg(run, R_DX))))
        return 0;
    if (!plain_between(run.current_line, l1) || !dead_after(run, r, l1)) return 0;
    insert_line(run, l1, empty_text, l1->mnemonic, text_of(src).c_str(), text_of(x).c_str());
    annotate_all({l1, run.current_line}, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// ---- M7 -------------------------------------------------------------------------

// The operand with r's name inside its brackets replaced by the new name.
std::string renamed_in_brackets(const Operand& d, const char* old_name, const char* new_name) {
    std::string t = text_of(d);
    size_t open = t.find('[');
    if (open == std::string::npos) return t;
    for (size_t i = open; i + 1 < t.size() && t[i] != ']'; ++i)
        if (t[i] == old_name[0] && t[i + 1] == old_name[1]) {
            t[i] = new_name[0];
            t[i + 1] = new_name[1];
        }
    return t;
}

bool names_in_brackets(const Operand& d, const char* name) {
    std::string t = text_of(d);
    size_t open = t.find('[');
    return open != std::string::npos && t.find(name, open) != std::string::npos;
}

// MOV SI,BX / MOV AX,WORD [SI+4]  ->  MOV AX,WORD [BX+4]      (SI dead afterwards)
// MOV SI,BX / MOV SI,WORD [SI]    ->  MOV SI,WORD [BX]
int rule_m7(Run& run) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    if (!(run.op1_flags & OPND_BASEIDX) || !src.reg || !(src.reg->flags & OPND_BASEIDX)) return 0;
    Line* u = joinable_reader(run);
    if (!u || u->operand3[0]) return 0;
    uint16_t used = (u->operand1.flags | u->operand2.flags) & OPND_ADDRESS_REGS;
    if (used != family_address_bit(run, r)) return 0;
    bool reloads = (u->opcode->properties & OPC_DEST1) && u->operand1.reg == r;
    // r may stand in U only inside the brackets (or as the register U reloads).
    if (same_family(run, u->operand2.reg, r)) return 0;
    if (same_family(run, u->operand1.reg, r) && !reloads) return 0;
    if (!reloads && !dead_after(run, r, u)) return 0;
    if (!source_survives_until(run, run.current_line, u, src)) return 0;
    std::string a = text_of(u->operand1);
    std::string b = text_of(u->operand2);
    if (names_in_brackets(u->operand2, r->name))
        b = renamed_in_brackets(u->operand2, r->name, src.reg->name);
    else
        a = renamed_in_brackets(u->operand1, r->name, src.reg->name);
    insert_line(run, u, empty_text, u->mnemonic, a.c_str(), b.c_str());
    annotate(u, ANN_REPLACED);
    annotate(run.current_line, ANN_UNNECESSARY);
    run.lines_removed += 1;
    return 1;
}

// ---- M8 -------------------------------------------------------------------------

// U and the current line replaced by U with the constant in r's place.
int constant_in_place(Run& run, Line* u, const char* op1, const char* op2) {
    insert_line(run, u, empty_text, u->mnemonic, op1, op2);
    annotate(u, ANN_REPLACED);
    annotate(run.current_line, ANN_ABSORBED);
    run.lines_removed += 1;
    return 1;
}

bool is_shift(const Line* l) { return l->opcode && l->opcode->handler == rule_shift; }
bool is_shift_by_cl(Run& run, const Line* l) {
    return is_shift(l) && l->operand2.reg == reg(run, R_CL);
}

// MOV BX,10 / MUL BX      ->  the multiply as shifts and additions
// MOV DX,40H / OUT DX,AL  ->  OUT 40H,AL
// MOV DX,40H / IN AL,DX   ->  IN AL,40H
// MOV CL,3 / SHL AX,CL    ->  SHL AX,1 three times (switch T)
// MOV AX,5 / ADD WORD _n,AX  ->  ADD WORD _n,5
// (r dead after U in every case).  Only a shift or rotate takes CL as a
// count: MOV CL,2 / XOR AL,CL is XOR AL,2, never XOR AL,1 twice.
int rule_m8(Run& run) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    if (!is_number_operand(src)) return 0;
    Line* u = joinable_reader(run);
    if (!u || !dead_after(run, r, u) || u->operand3[0]) return 0;
    uint16_t n = op2_value(run);
    std::string k = text_of(src);
    RegisterRecord* t = u->operand1.reg;
    RegisterRecord* dx = reg(run, R_DX);
    if (constant_multiply_reduction(run, u, r, n)) {
        annotate(run.current_line, ANN_STRENGTH);
        run.lines_removed += 1;
        return 1;
    }
    if (line_is(u, OP_OUT)) {
        if (r != dx || n >= 256 || u->operand1.reg != dx) return 0;
        return constant_in_place(run, u, k.c_str(), text_of(u->operand2).c_str());
    }
    if (line_is(u, OP_IN)) {
        if (r != dx || n >= 256 || u->operand2.reg != dx) return 0;
        return constant_in_place(run, u, text_of(u->operand1).c_str(), k.c_str());
    }
    if (is_shift_by_cl(run, u) && t && (r == reg(run, R_CX) || r == reg(run, R_CL))) {
        if (same_family(run, t, r)) return 0;
        if (byte_shift_form(run, u, t, n)) return 1;
        if (n >= 4 || !run.on(SW_T)) return 0;
        for (uint16_t i = 0; i < n; ++i) insert_line(run, u, empty_text, u->mnemonic, t->name, "1");
        run.lines_added += n;
        annotate(u, ANN_REPLACED);
        annotate(run.current_line, ANN_ABSORBED);
        run.lines_removed += 2;
        return 1;
    }
    if (u->operand2.reg != r || (u->opcode->properties & OPC_EXCHANGE) || is_shift(u)) return 0;
    if (address_uses(run, u->operand1, r) || is_segment_register(t) || same_family(run, t, r))
        return 0;
    return constant_in_place(run, u, text_of(u->operand1).c_str(), k.c_str());
}

int rules_t_and_s(Run& run) {
    if (!lookahead_at(run, 3) || is_segment_register(run.op1_reg)) return 0;
    return rule_t(run) || rule_s(run);
}

int rules_m1_to_m8(Run& run) {
    return rule_m1(run, false) || rule_m2(run) || rule_m3(run) || rule_m4(run) || rule_m5(run) ||
           rule_m6(run) || rule_m7(run) || rule_m8(run);
}

}  // namespace

int mov_combining(Run& run) {
    // MOV AX,DS carries the content kind of DS in its flags: only an
    // operand that is not a register is an address constant.
    if (!run.op2_reg && has_kind(run.op2_flags, KIND_ADDRCONST) && address_forms(run)) return 1;
    if (!lookahead1(run)) return 0;
    if (carries_label(run)) return rule_m1(run, true);
    if (rules_t_and_s(run)) return 1;
    if (three_line_renaming(run)) return 1;
    return rules_m1_to_m8(run);
}

}  // namespace tpx
