// The floating-point and segment steps of the MOV, LEA, XOR and CWD rules.
//
// Several sequences the floating-point expansion leaves begin with an
// integer instruction: an integer loaded into AX (or DX:AX), stored through
// _FTEMP and loaded with FILD; an address loaded into SI for the 8087
// instructions after it; a real argument pushed word by word.  The rules of
// MOV, LEA, XOR and CWD call these steps first; each gives 1 when it
// rewrote the current line.  Two steps apply without switch 7: the
// segment-prefix substitution and the segment load through the LEA
// register.  Relies on the look-ahead lines, the liveness search and the
// operand forms of the register model, the combining rules' liveness past
// jumps, and the mathematical function rows.
#include "rules/run.h"
#include "combine/window.h"
#include "expand/expand.h"
#include "expand/fp.h"
#include "expand/library.h"
#include "registers/contents.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/register_table.h"
#include "source/text.h"

#include <cstring>
#include <string>
#include <vector>

namespace tpx {

namespace {

// ---- tests and small helpers --------------------------------------------------

bool is_memory(const Operand& d) { return (d.flags & KIND_MASK) == KIND_MEMORY; }
bool has_opcode(const Line* l, IntegerOpcode op) { return l && is_opcode(l->opcode, op); }
bool is_fild(const Line* l) { return l && is_fp_opcode(l->opcode, OP_FILD); }
bool has_es_prefix(const char* text) { return std::strncmp(text, "ES:", 3) == 0; }

RegisterRecord* reg(Run& run, RegisterIndex i) { return &run.registers.record[i]; }

bool is_mov(const Line* l, const RegisterRecord* to, const RegisterRecord* from) {
    return has_opcode(l, OP_MOV) && l->operand1.reg == to && l->operand2.reg == from;
}

// MOV WORD _FTEMP,AX and the like: the store of a register into a text.
bool is_store(const Line* l, const char* to, const RegisterRecord* from) {
    return has_opcode(l, OP_MOV) && l->operand2.reg == from && same_text(l->operand1.text, to);
}

bool is_fild_of(const Line* l, const char* operand) {
    return is_fild(l) && same_text(l->operand1.text, operand);
}

bool is_read_after(Run& run, RegisterIndex r, Line* line) {
    return next_reader(run, reg(run, r), line) != nullptr;
}

Line* insert_after(Run& run, Line* after, const char* mnemonic, const char* op1,
                   const char* op2 = "") {
    return insert_line(run, after, "", mnemonic, op1, op2);
}

void combine(Line* const* lines, int count) {
    for (int i = 0; i < count; ++i) annotate(lines[i], ANN_COMBINED);
}

// The four lines of the long integer transfer through _FTEMP, after a load
// of AX (or of DX:AX):
//    CWD or MOV AX,..  /  MOV WORD _FTEMP,AX  /  MOV WORD _FTEMP[2],DX  /
//    FILD DWORD _FTEMP
bool is_ftemp_transfer(Run& run, Line* const* l) {
    return is_store(l[1], "WORD _FTEMP", reg(run, R_AX)) &&
           is_store(l[2], "WORD _FTEMP[2]", reg(run, R_DX)) && is_fild_of(l[3], "DWORD _FTEMP");
}

// ---- the segment-prefix substitution ---------------------------------------------

bool stops_substitution(const Line* y) {
    static constexpr IntegerOpcode stop_list[] = {OP_CALL, OP_REP,   OP_RET,  OP_MOVSW,
                                                  OP_MOVSB, OP_STOSW, OP_STOSB};
    for (IntegerOpcode op : stop_list)
        if (is_opcode(y->opcode, op)) return true;
    return y->mnemonic[0] == 'J';
}

// "ES:WORD [SI]" read with ES holding DS, CS or SS:
//    DS  "WORD [SI]"          (BP addresses the stack: "DS:WORD [BP+4]")
//    CS  "CS:WORD [SI]"
std::string substituted(const Operand& d, const RegisterRecord* x) {
    std::string t = text_of(d);
    if (same_text(x->name, "DS") && !(d.flags & OPND_BP)) return t.substr(3);
    t[0] = x->name[0];
    t[1] = x->name[1];
    return t;
}

//    MOV AX,DS                     ;--> MOV AX,DS
//    MOV ES,AX              ->     ;--> MOV ES,AX
//    MOV BX,WORD ES:[SI]           MOV BX,WORD [SI]
// Every line that needs the value of ES loaded here must take its "ES:"
// operand and nothing else of ES; the value must not be needed after them
// (a string operation, a jump, a call, a label or a line that reads ES
// otherwise keeps the loads), and R must not be read after the load of ES.
int segment_prefix_substitution(Run& run) {
    RegisterRecord* x = run.op2_reg;
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* es = reg(run, R_ES);
    Line* l1 = run.lookahead[0];
    if (!x || !(x->flags & OPND_SEGREG) || x == es || !is_mov(l1, es, r)) return 0;
    if (is_read_after(run, r->index, l1)) return 0;
    std::vector<Line*> readers;
    for (Line* y = next_reader(run, es, l1); y; y = next_reader(run, es, y)) {
        if (stops_substitution(y) || y->label[0] || y->operand3[0]) return 0;
        if (!has_es_prefix(y->operand1.text) && !has_es_prefix(y->operand2.text)) return 0;
        readers.push_back(y);
        if (y->marks & WRITES_ES) break;  // LES BX,ES:DWORD [SI]: a new ES after it
    }
    if (readers.empty()) return 0;
    for (Line* y : readers) {
        std::string op1 = text_of(y->operand1);
        std::string op2 = text_of(y->operand2);
        if (has_es_prefix(y->operand1.text))
            op1 = substituted(y->operand1, x);
        else
            op2 = substituted(y->operand2, x);
        insert_after(run, y, y->mnemonic, op1.c_str(), op2.c_str());
        annotate(y, ANN_SIMPLIFIED);
        ++run.lines_improved;
    }
    annotate(run.current_line, ANN_UNNECESSARY);
    annotate(l1, ANN_UNNECESSARY);
    run.lines_removed += 2;
    return 1;
}

// ---- integer loads through _FTEMP ---------------------------------------------------

//    MOV AX,WORD _i_                FILD WORD _i_
//    MOV WORD _FTEMP,AX      ->
//    FILD WORD _FTEMP
int word_integer_load(Run& run) {
    Line* k = run.current_line;
    Line** l = run.lookahead;
    RegisterRecord* ax = reg(run, R_AX);
    if (run.op1_reg != ax || !is_memory(*run.current_op2)) return 0;
    if (!has_opcode(l[0], OP_MOV) || l[0]->operand2.reg != ax || !is_fild(l[1])) return 0;
    if (!same_text(l[0]->operand1.text, "WORD _FTEMP") ||
        !same_text(l[0]->operand1.text, l[1]->operand1.text))
        return 0;
    if (is_read_after(run, R_AX, l[1])) return 0;
    insert_after(run, l[1], "FILD", run.op2_text);
    Line* lines[] = {l[1], l[0], k};
    combine(lines, 3);
    run.lines_removed += 2;
    return 1;
}

//    MOV DX,WORD _l_[2]             FILD DWORD _l_
//    MOV AX,WORD _l_
//    MOV WORD _FTEMP,AX      ->
//    MOV WORD _FTEMP[2],DX
//    FILD DWORD _FTEMP
// The DX source must be the high word of the AX source.
int long_integer_load(Run& run) {
    Line* k = run.current_line;
    Line** l = run.lookahead;
    RegisterRecord* ax = reg(run, R_AX);
    if (!l[3] || run.op1_reg != reg(run, R_DX) || !is_memory(*run.current_op2)) return 0;
    if (!has_opcode(l[0], OP_MOV) || l[0]->operand1.reg != ax || !is_memory(l[0]->operand2))
        return 0;
    Line* transfer[] = {nullptr, l[1], l[2], l[3]};
    if (!is_ftemp_transfer(run, transfer)) return 0;
    std::string low = text_of(l[0]->operand2);
    const char* high = displace_operand(run, low.c_str(), static_cast<int>(low.size()), 2, nullptr);
    if (!same_text(high, run.op2_text)) return 0;
    if (is_read_after(run, R_AX, l[3]) || is_read_after(run, R_DX, l[3])) return 0;
    std::string operand = has_es_prefix(run.op2_text) ? "ES:DWORD " : "DWORD ";
    operand += operand_tail(low.c_str());
    insert_after(run, l[3], "FILD", operand.c_str());
    Line* lines[] = {l[3], l[2], l[1], l[0], k};
    combine(lines, 5);
    run.lines_removed += 4;
    return 1;
}

//    MOV AX,WORD _i_                FILD WORD _i_
//    CWD
//    MOV WORD _FTEMP,AX      ->
//    MOV WORD _FTEMP[2],DX
//    FILD DWORD _FTEMP
int sign_extended_word_load(Run& run) {
    Line* k = run.current_line;
    Line** l = run.lookahead;
    if (!l[3] || run.op1_reg != reg(run, R_AX) || !is_memory(*run.current_op2)) return 0;
    if (!has_opcode(l[0], OP_CWD) || !is_ftemp_transfer(run, l)) return 0;
    if (is_read_after(run, R_AX, l[3]) || is_read_after(run, R_DX, l[3])) return 0;
    insert_after(run, l[3], "FILD", run.op2_text);
    Line* lines[] = {l[3], l[2], l[1], l[0], k};
    combine(lines, 5);
    run.lines_removed += 4;
    return 1;
}

// ---- a real argument pushed from memory ---------------------------------------------

// PUSH WORD [SI+6] ... PUSH WORD [SI]: the real at SI, highest word first.
bool pushes_real_at_si(Line* const* l) {
    static constexpr const char* words[] = {"WORD [SI+6]", "WORD [SI+4]", "WORD [SI+2]",
                                            "WORD [SI]"};
    bool far = has_es_prefix(l[0]->operand1.text);
    for (int i = 0; i < 4; ++i) {
        if (!has_opcode(l[i], OP_PUSH)) return false;
        const char* t = l[i]->operand1.text;
        if (has_es_prefix(t) != far) return false;
        if (!same_text(far ? t + 3 : t, words[i])) return false;
    }
    return true;
}

bool takes_real_argument_off(Run& run, const Line* g) {
    return has_opcode(g, OP_ADD) && g->operand1.reg == reg(run, R_SP) &&
           (g->operand2.flags & KIND_MASK) == KIND_NUMBER &&
           number_value(g->operand2.text, static_cast<int>(g->operand2.length)) == 8;
}

//    MOV SI,OFFSET _d_
//    PUSH WORD [SI+6] / [SI+4] / [SI+2] / [SI]        FLD QWORD _d_
//    _CALL sqrt_                              ->      FSQRT
//    ADD SP,8
int real_argument_from_memory(Run& run) {
    Line* k = run.current_line;
    Line** l = run.lookahead;
    if (!l[3] || run.op1_reg != reg(run, R_SI) || !(run.op2_flags & OPND_ADDR)) return 0;
    if (!pushes_real_at_si(l)) return 0;
    Line* f = next_live_line(run, l[3]);
    if (!has_opcode(f, OP_CALL)) return 0;
    const MathFunctionRow* row = math_function_row(f->operand1.text);
    if (!row) return 0;
    Line* g = next_live_line(run, f);
    if (!g || !takes_real_argument_off(run, g)) return 0;
    if (is_read_after(run, R_SI, g)) return 0;
    annotate(g, ANN_UNNECESSARY);
    annotate(f, ANN_REPLACED);
    Line* after = g;
    for (int i = 0; i < row->replacement_count; ++i) {
        after = insert_after(run, after, row->replacement[i], "");
        ++run.lines_added;
    }
    std::string operand = has_es_prefix(l[0]->operand1.text) ? "ES:QWORD " : "QWORD ";
    operand += operand_tail(run.op2_text);
    insert_after(run, l[3], "FLD", operand.c_str());
    Line* lines[] = {l[3], l[2], l[1], l[0], k};
    combine(lines, 5);
    ++run.calls_saved;
    run.lines_removed += 4;
    return 1;
}

// ---- SI address folding ---------------------------------------------------------------

bool writes_si(const Line* y) { return (y->marks & WRITES_SI) != 0; }
bool reads_si(const Line* y) { return (y->marks & READS_SI) != 0; }

// An 8087 line whose first operand is addressed through SI alone.
bool is_8087_through_si(const Line* y) {
    uint16_t f = y->operand1.flags;
    return is_8087_line(y) && y->opcode && (f & OPND_SI) &&
           !(f & (OPND_DI | OPND_BX | OPND_BP));
}

// "QWORD [SI]" -> "QWORD _x_"; "QWORD [SI+8]" -> "QWORD _x_[8]".
std::string folded_operand(Run& run, const Line* y, const std::string& name) {
    std::string t = text_of(y->operand1);
    const char* tail = operand_tail(t.c_str());
    std::string before = t.substr(0, static_cast<size_t>(tail - t.c_str()));
    std::string direct = before + name;
    if (same_text(tail, "[SI]")) return direct;
    const char* digits = tail + 3;  // "+8]" or "-8]"
    if (*digits == '+') ++digits;
    int16_t n = number_value(digits, static_cast<int>(std::strlen(digits)) - 1);
    return displace_operand(run, direct.c_str(), static_cast<int>(direct.size()), n, nullptr);
}

// Whether the value the current line loads into SI may be needed after y.
bool si_needed_after(Run& run, Line* y) { return is_read_after(run, R_SI, y); }

// The address may use SI (LEA SI,WORD [SI+4]: the folded operand is then
// read before SI would have changed) and BP; a line that loads BP ends the
// walk.
bool foldable_address(uint16_t flags) { return !(flags & (OPND_BX | OPND_DI)); }

bool writes_bp(Run& run, const Line* y) {
    return y->operand1.reg == reg(run, R_BP) && !is_opcode(y->opcode, OP_PUSH);
}

// JMP, a conditional jump, or one the opcode table does not list (JCXZ,
// LOOP).
bool is_jump_line(const Line* y) {
    if (y->opcode) return is_jump(y->opcode);
    return y->mnemonic[0] == 'J' || std::strncmp(y->mnemonic, "LOOP", 4) == 0;
}

}  // namespace

//    LEA SI,WORD _x_                 ;--> LEA SI,WORD _x_
//    FLD QWORD [SI]           ->     FLD QWORD _x_
//    FSTP QWORD [SI+8]               FSTP QWORD _x_[8]
// Only when nothing else reads the address in SI: the walk ends where SI
// is loaded again, at a LINE, or where nothing after reads SI; a line that
// reads SI in any other way keeps every line as it is.  A label, a call or
// a return ends the walk too.  So does a jump: its target may read SI
// (JZ L1_ ... L1_: FSTP QWORD [SI]), so the load stays unless SI is dead
// past the jump on every path (the liveness search follows a forward jump
// to its label).
int si_address_folding(Run& run, const char* address) {
    Line* k = run.current_line;
    if (!foldable_address(run.op2_flags)) return 0;
    std::string name = operand_tail(address);
    std::vector<Line*> uses;
    Line* last = k;
    for (Line* y = next_code_line(run, k); y; last = y, y = next_code_line(run, y)) {
        if (is_opcode(y->opcode, OP_LINE)) break;
        if (is_dead(y)) continue;
        if (y->label[0] || is_hand_written(y) || has_opcode(y, OP_CALL) || has_opcode(y, OP_RET)) {
            if (si_needed_after(run, last)) return 0;
            break;
        }
        if (is_jump_line(y)) {
            if (!dead_after(run, reg(run, R_SI), last)) return 0;
            break;
        }
        if (is_8087_through_si(y)) {
            uses.push_back(y);
            if (writes_si(y)) break;
            continue;
        }
        if (reads_si(y)) return 0;
        if (writes_si(y)) break;
        if (writes_bp(run, y)) {
            if (si_needed_after(run, y)) return 0;
            break;
        }
    }
    if (uses.empty()) return 0;
    for (Line* y : uses) {
        std::string operand = folded_operand(run, y, name);
        insert_after(run, y, y->mnemonic, operand.c_str(), text_of(y->operand2).c_str());
        annotate(y, ANN_REPLACED);
    }
    annotate(k, ANN_UNNECESSARY);
    ++run.lines_removed;
    return 1;
}

int mov_steps(Run& run) {
    if (segment_prefix_substitution(run)) return 1;
    if (!run.on(SW_7) || run.op2_reg) return 0;
    if (word_integer_load(run)) return 1;
    if (long_integer_load(run)) return 1;
    if (sign_extended_word_load(run)) return 1;
    if (real_argument_from_memory(run)) return 1;
    if (run.op1_reg == reg(run, R_SI) && (run.op2_flags & OPND_ADDR))
        return si_address_folding(run, run.op2_text);
    return 0;
}

namespace {

//    LEA SI,WORD _x_                MOV SI,SEG _p_
//    MOV ES,@DWORD _p_+2     ->     MOV ES,SI
//                                   LEA SI,WORD _x_
// ES cannot take a constant: the LEA register carries it, before the LEA
// loads it.
int segment_load_through_lea_register(Run& run) {
    Line* k = run.current_line;
    Line* l1 = run.lookahead[0];
    RegisterRecord* r = run.op1_reg;
    if (!r || !l1 || !is_opcode(l1->opcode, OP_MOV) || l1->operand1.reg != reg(run, R_ES)) return 0;
    if (l1->operand2.text[0] != '@') return 0;
    if (run.op2_flags & register_info(r).address_bit) return 0;
    std::string w = address_constant_form(run, l1->operand2.text);
    insert_after(run, l1, "LEA", r->name, run.op2_text);
    insert_after(run, l1, "MOV", "ES", r->name);
    insert_after(run, l1, "MOV", r->name, w.c_str());
    annotate(k, ANN_REPLACED);
    annotate(l1, ANN_REPLACED);
    ++run.lines_added;
    return 1;
}

}  // namespace

int lea_steps(Run& run) {
    if (segment_load_through_lea_register(run)) return 1;
    if (run.on(SW_7) && run.op1_reg == reg(run, R_SI)) return si_address_folding(run, run.op2_text);
    return 0;
}

//    XOR AX,AX
//    CWD
//    MOV WORD _FTEMP,AX      ->     FLDZ
//    MOV WORD _FTEMP[2],DX
//    FILD DWORD _FTEMP
int xor_zero_load(Run& run) {
    Line* k = run.current_line;
    Line** l = run.lookahead;
    RegisterRecord* ax = reg(run, R_AX);
    if (!run.on(SW_7) || !l[3] || run.op1_reg != ax || run.op2_reg != ax) return 0;
    if (!has_opcode(l[0], OP_CWD) || !is_ftemp_transfer(run, l)) return 0;
    if (is_read_after(run, R_AX, l[3]) || is_read_after(run, R_DX, l[3]) || flags_needed(run, l[3]))
        return 0;
    insert_after(run, l[3], "FLDZ", "");
    Line* lines[] = {l[3], l[2], l[1], l[0], k};
    combine(lines, 5);
    ++run.lines_improved;
    run.lines_removed += 4;
    return 1;
}

//    CWD                            MOV WORD _FTEMP,AX
//    MOV WORD _FTEMP,AX      ->     FILD WORD _FTEMP
//    MOV WORD _FTEMP[2],DX
//    FILD DWORD _FTEMP
// The word is loaded as a 16-bit integer instead of being extended first.
int cwd_integer_load(Run& run) {
    Line* k = run.current_line;
    Line** l = run.lookahead;
    if (!run.on(SW_7) || !l[2]) return 0;
    Line* transfer[] = {k, l[0], l[1], l[2]};
    if (!is_ftemp_transfer(run, transfer)) return 0;
    if (is_read_after(run, R_DX, l[2])) return 0;
    insert_after(run, l[2], "FILD", "WORD _FTEMP");
    insert_after(run, l[2], "MOV", "WORD _FTEMP", "AX");
    Line* lines[] = {l[2], l[1], l[0], k};
    combine(lines, 4);
    run.lines_removed += 2;
    return 1;
}

}  // namespace tpx
