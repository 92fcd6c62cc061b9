// The 8087 rules: the rule handlers of FST, FSTP, FLD, FILD, FISTP and
// FSTSW, the FWAIT that a store to memory needs before the processor
// touches that memory, and the real constants that an 8087 instruction
// loads without reading memory.
//
// After the call expansion the 8087 code still has the shape of the former
// calls: a value loaded and then combined with the top of the stack, a real
// stored and loaded again, an integer through _FTEMP, a real argument
// pushed through a frame of its own.  The rules fold these into the 8087's
// own forms.  Relies on the look-ahead lines of the current line, the
// liveness search of the register model and the line editing primitives.
#include "rules/run.h"
#include "expand/expand.h"
#include "expand/fp.h"
#include "registers/contents.h"
#include "rules/handlers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/register_table.h"
#include "source/text.h"

#include <cstring>
#include <string>

namespace tpx {

namespace {

// ---- the known constants -----------------------------------------------------

struct ConstantRow {
    const char* data_text;    // the data line from its first blank on
    const char* instruction;  // the 8087 instruction that loads the value
};

// IEEE doubles as four words, least significant first: 0, 1, pi, log2 10,
// log2 e, log10 2, ln 2.
constexpr ConstantRow constant_table[] = {
    {" DW 0000H,0000H,0000H,0000H", "FLDZ"},
    {" DW 0000H,0000H,0000H,3FF0H", "FLD1"},
    {" DW 2D18H,5444H,21FBH,4009H", "FLDPI"},
    {" DW 0A371H,0979H,0934FH,400AH", "FLDL2T"},
    {" DW 082FEH,652BH,1547H,3FF7H", "FLDL2E"},
    {" DW 79FFH,509FH,4413H,3FD3H", "FLDLG2"},
    {" DW 39EFH,0FEFAH,2E42H,3FE6H", "FLDLN2"},
};

// The list keeps at most this many constants not yet loaded; a data
// segment of more only loses the later ones' shorter loads.
constexpr size_t KNOWN_CONSTANT_LIMIT = 4096;

bool is_constant_label_start(const std::string& text) {
    return text.size() > 2 && text[0] == '_' && text[1] == 'F' && text[2] >= '0' && text[2] <= '9';
}

}  // namespace

//    _F3 DW 0000H,0000H,0000H,3FF0H     makes _F3 known as FLD1
void fp_constant_scan(Run& run, const std::string& text) {
    if (!run.on(SW_7) || !is_constant_label_start(text)) return;
    size_t blank = text.find(' ');
    if (blank == std::string::npos) return;
    auto& known = run.rules.known_constants;
    if (known.size() >= KNOWN_CONSTANT_LIMIT) return;
    for (const ConstantRow& row : constant_table) {
        if (text.compare(blank, std::string::npos, row.data_text) == 0) {
            known.push_back(KnownConstant{text.substr(0, blank), row.instruction});
            return;
        }
    }
}

namespace {

// ---- tests on lines and operands -------------------------------------------------

bool is_memory(const Operand& d) { return (d.flags & KIND_MASK) == KIND_MEMORY; }
bool through_register(const Operand& d) { return (d.flags & OPND_ADDRESS_REGS) != 0; }
// ST(0), ST(1): a register of the 8087 stack, no memory.
bool is_stack_register(const char* text) { return text[0] == 'S' && text[1] == 'T'; }

// The variable a direct operand names: "QWORD _d_", "WORD _d_[6]" and
// "WORD _d_+6" all give "_d_".
std::string variable_of(const Operand& d) {
    std::string t(d.text, d.length);
    t = operand_tail(t.c_str());
    size_t end = t.find_first_of("[+-");
    return end == std::string::npos ? t : t.substr(0, end);
}

// Whether the operand may name any byte of the stored one: through a
// register it may point anywhere; otherwise when it names the same
// variable (at any displacement).
bool may_touch(const Operand& stored, const Operand& other) {
    if (through_register(stored) || through_register(other)) return true;
    return variable_of(stored) == variable_of(other);
}

bool is_string_operation(const Line* y) {
    const char* m = y->mnemonic;
    if (std::strncmp(m, "MOVS", 4) == 0 || std::strncmp(m, "STOS", 4) == 0) return true;
    if (!is_opcode(y->opcode, OP_REP)) return false;
    const char* what = y->operand1.text;
    return std::strncmp(what, "MOVS", 4) == 0 || std::strncmp(what, "STOS", 4) == 0;
}

// Lines past which nothing is known of the memory they use.
bool ends_the_wait_walk(const Line* y) {
    if (is_hand_written(y) || !y->opcode) return true;
    if (is_opcode(y->opcode, OP_CALL) || is_opcode(y->opcode, OP_RET)) return true;
    if (y->opcode->name[0] == 'J') return true;
    return is_string_operation(y);
}

bool touches_stored_memory(const Line* y, const Operand& stored) {
    if (is_memory(y->operand2) && may_touch(stored, y->operand2)) return true;
    return is_memory(y->operand1) && may_touch(stored, y->operand1);
}

bool is_fp(const Line* l, Opcode8087 op) { return l && is_fp_opcode(l->opcode, op); }
bool has_operand(const Line* l) { return l->operand1.length != 0; }

// FADD, FSUB, FMUL or FDIV without operand: the form that pops into ST(1).
bool is_popping_arithmetic(const Line* l) {
    return l && l->opcode && (l->opcode->properties & OPC_FARITH) && !has_operand(l);
}

bool is_qword(const char* text) {
    if (text[0] && text[1] && text[2] == ':') text += 3;
    return std::strncmp(text, "QWORD ", 6) == 0;
}

// FLD takes a ten-byte real; the arithmetic and the compares with memory
// take only a DWORD or a QWORD.
bool is_tbyte(const char* text) {
    if (text[0] && text[1] && text[2] == ':') text += 3;
    return std::strncmp(text, "TBYTE ", 6) == 0;
}

Line* next_live(Run& run, Line* after) { return after ? next_live_line(run, after) : nullptr; }

Line* insert_after(Run& run, Line* after, const char* mnemonic, const char* op1) {
    return insert_line(run, after, "", mnemonic, op1, "");
}

std::string operand_text(const Operand& d) { return std::string(d.text, d.length); }

}  // namespace

// ---- FWAIT placement ---------------------------------------------------------------

// The 8087 stores while the processor goes on: the first instruction that
// could touch the stored memory must wait for it, unless an 8087
// instruction comes first (it waits by itself).
//    FSTP QWORD _d_                  FSTP QWORD _d_
//    ADD BX,2                ->      ADD BX,2
//    MOV AX,WORD _d_[6]              FWAIT
//                                    MOV AX,WORD _d_[6]
// A label, a call, a return, a jump, a string operation or a line the
// rules do not read ends the walk: the FWAIT goes before it.
void fwait_placement(Run& run) {
    Line* s = run.current_line;
    const Operand& stored = s->operand1;
    if (is_stack_register(stored.text)) return;
    Line* last = s;
    for (Line* y = next_code_line(run, s); y; y = next_code_line(run, y)) {
        if (is_dead(y)) {
            last = y;
            continue;
        }
        if (y->label[0]) break;
        if (is_8087_line(y)) return;
        if (ends_the_wait_walk(y) || touches_stored_memory(y, stored)) break;
        last = y;
    }
    insert_after(run, last, "FWAIT", "");
    ++run.lines_added;
}

// ---- FST, FSTP ------------------------------------------------------------------------

namespace {

//    FSTP QWORD [SI]              FST QWORD [SI]
//    FLD QWORD [SI]       ->
// The value stays on the 8087 stack.  Only the same double: a float read
// back is rounded to single precision, which the value on the stack is
// not, and a reload of other bytes or another size is another value.
int store_and_reload(Run& run) {
    Line* s = run.current_line;
    Line* l1 = run.lookahead[0];
    if (!is_fp(l1, OP_FLD) || !is_qword(run.op1_text)) return 0;
    if (!same_text(l1->operand1.text, run.op1_text)) return 0;
    insert_after(run, s, "FST", run.op1_text);
    annotate(s, ANN_REPLACED);
    annotate(l1, ANN_UNNECESSARY);
    run.lines_removed += 2;
    return 1;
}

}  // namespace

int rule_fst(Run& run) {
    fwait_placement(run);
    return 0;
}

int rule_fstp(Run& run) {
    fwait_placement(run);
    if (store_and_reload(run)) return 1;
    return 0;
}

// ---- FLD, FILD --------------------------------------------------------------------------

namespace {

//    FLD QWORD _F3      ->   FLD1        (_F3 DW 0000H,0000H,0000H,3FF0H)
// at the first load of the constant only.
int known_constant(Run& run) {
    if (!is_qword(run.op1_text) || run.op1_text[2] == ':') return 0;
    const char* label = run.op1_text + 6;
    auto& known = run.rules.known_constants;
    for (auto it = known.rbegin(); it != known.rend(); ++it) {
        if (it->label != label) continue;
        insert_after(run, run.current_line, it->instruction, "");
        annotate(run.current_line, ANN_REPLACED);
        ++run.lines_improved;
        known.erase(std::next(it).base());
        return 1;
    }
    return 0;
}

//    FLD QWORD [SI]              FMUL QWORD [SI]
//    FMUL                 ->
//    FILD WORD _i_               FIADD WORD _i_
//    FADD                 ->
int arithmetic_with_memory(Run& run, bool integer) {
    Line* l1 = run.lookahead[0];
    if (!is_popping_arithmetic(l1)) return 0;
    std::string mnemonic = integer ? std::string("FI") + (l1->mnemonic + 1) : l1->mnemonic;
    insert_after(run, l1, mnemonic.c_str(), run.op1_text);
    annotate(l1, ANN_REPLACED);
    annotate(run.current_line, ANN_UNNECESSARY);
    run.lines_removed += 2;
    return 1;
}

// The fourth live line after L4: in the expanded compare the status word
// transfer (FSTSW, PUSH AX, FWAIT, MOV AH, SAHF, POP AX) stands between the
// compare and its jump.
Line* jump_after_compare(Run& run) {
    Line* j = run.lookahead[3];
    for (int i = 0; i < 4 && j; ++i) j = next_live(run, j);
    return j;
}

//    FLD QWORD [SI]              FCOMP QWORD [SI]
//    FCOMPP               ->     (the status word transfer)
//    (the transfer)              JA L1
//    JB L1
// The compare now takes its operands the other way round: the jump is
// mirrored back.  FCOMP (the compare that keeps one real) becomes FCOM.
int compare_with_memory(Run& run, bool integer) {
    Line* l1 = run.lookahead[0];
    if (!run.lookahead[3] || !l1) return 0;
    bool pops_both = is_fp_opcode(l1->opcode, OP_FCOMPP);
    if (!pops_both && !is_fp_opcode(l1->opcode, OP_FCOMP)) return 0;
    if (has_operand(l1)) return 0;
    Line* j = jump_after_compare(run);
    const char* mirror = j && j->opcode && (j->opcode->properties & OPC_CONDJUMP)
                             ? mirrored_jump(j->opcode)
                             : nullptr;
    if (!mirror) return 0;
    const char* compare = integer ? (pops_both ? "FICOMP" : "FICOM") : (pops_both ? "FCOMP" : "FCOM");
    insert_after(run, l1, compare, run.op1_text);
    insert_after(run, j, mirror, j->operand1.text);
    annotate(j, ANN_REPLACED);
    annotate(l1, ANN_REPLACED);
    annotate(run.current_line, ANN_UNNECESSARY);
    run.lines_removed += 2;
    return 1;
}

bool has_opcode(const Line* l, IntegerOpcode op) { return l && is_opcode(l->opcode, op); }

//    FLD QWORD [SI]                  FWAIT
//    SUB SP,8                        PUSH WORD [SI+6]
//    PUSH BP               ->        PUSH WORD [SI+4]
//    MOV BP,SP                       PUSH WORD [SI+2]
//    FSTP QWORD [BP+2]               PUSH WORD [SI]
//    POP BP
// The eight bytes go on the stack straight from memory, highest word first.
int push_of_real(Run& run) {
    Line** l = run.lookahead;
    if (run.op1_text[0] != 'Q') return 0;
    if (!has_opcode(l[0], OP_SUB) || !has_opcode(l[1], OP_PUSH) || !has_opcode(l[2], OP_MOV) ||
        !is_fp(l[3], OP_FSTP))
        return 0;
    Line* p = next_live(run, l[3]);
    if (!has_opcode(p, OP_POP)) return 0;
    const char* word = run.op1_text + 1;
    int length = static_cast<int>(run.op1_length) - 1;
    insert_after(run, p, "PUSH", word);
    for (int16_t n = 2; n <= 6; n = static_cast<int16_t>(n + 2))
        insert_after(run, p, "PUSH", displace_operand(run, word, length, n, nullptr));
    insert_after(run, p, "FWAIT", "");
    annotate(p, ANN_REPLACED);
    for (int i = 3; i >= 0; --i) annotate(l[i], ANN_REPLACED);
    annotate(run.current_line, ANN_REPLACED);
    run.lines_removed += 2;
    return 1;
}

// The integer forms of the 8087 take a word or a doubleword.
bool is_short_integer(const char* text) {
    if (text[0] && text[1] && text[2] == ':') text += 3;
    return std::strncmp(text, "WORD ", 5) == 0 || std::strncmp(text, "DWORD ", 6) == 0;
}

}  // namespace

int rule_fld(Run& run) {
    // « L2: FLD QWORD _F3» stays: the rewrites below would drop its label.
    if (run.current_line->label[0]) return 0;
    if (known_constant(run)) return 1;
    if (is_tbyte(run.op1_text)) return 0;
    if (arithmetic_with_memory(run, false)) return 1;
    if (compare_with_memory(run, false)) return 1;
    if (push_of_real(run)) return 1;
    return 0;
}

int rule_fild(Run& run) {
    if (run.current_line->label[0] || !is_short_integer(run.op1_text)) return 0;
    if (arithmetic_with_memory(run, true)) return 1;
    if (compare_with_memory(run, true)) return 1;
    return 0;
}

// ---- FISTP ---------------------------------------------------------------------------------

namespace {

bool is_mov_from(const Run& run, const Line* l, RegisterIndex source) {
    return has_opcode(l, OP_MOV) && l->operand2.reg == &run.registers.record[source] &&
           is_memory(l->operand1);
}

bool is_load_of(const Run& run, const Line* l, RegisterIndex target, const char* from) {
    return has_opcode(l, OP_MOV) && l->operand1.reg == &run.registers.record[target] &&
           same_text(l->operand2.text, from);
}

// "WORD _l_" -> "DWORD _l_"; "ES:WORD [BX]" -> "ES:DWORD [BX]".
std::string doubleword_of(const std::string& word) {
    size_t at = word.size() > 2 && word[2] == ':' ? 3 : 0;
    return word.substr(0, at) + "D" + word.substr(at);
}

bool still_read(Run& run, RegisterIndex r, Line* after) {
    return next_reader(run, &run.registers.record[r], after) != nullptr;
}

}  // namespace

// The end of the expanded _FSTOREL and the store of its result:
//    FISTP DWORD _FTEMP             FISTP DWORD _FTEMP   (annotated)
//    AND BYTE _FTEMP[5],243         FISTP DWORD _l_
//    FLDCW WORD _FTEMP[4]           AND BYTE _FTEMP[5],243
//    MOV AX,WORD _FTEMP     ->      FLDCW WORD _FTEMP[4]
//    MOV DX,WORD _FTEMP[2]
//    MOV WORD _l_,AX
//    MOV WORD _l_[2],DX
// The new store comes before the control word is set back, so it still
// truncates.  With only MOV WORD _i_,AX after the loads the store is
// FISTP WORD _i_.  AX and DX then no longer hold the integer: neither may
// be read later.
int rule_fistp(Run& run) {
    Line** l = run.lookahead;
    if (run.current_line->label[0] || !same_text(run.op1_text, "DWORD _FTEMP")) return 0;
    if (!has_opcode(l[0], OP_AND) || !is_fp(l[1], OP_FLDCW)) return 0;
    if (!is_load_of(run, l[2], R_AX, "WORD _FTEMP") || !is_load_of(run, l[3], R_DX, "WORD _FTEMP[2]"))
        return 0;
    Line* m1 = next_live(run, l[3]);
    if (!is_mov_from(run, m1, R_AX)) return 0;
    Line* m2 = next_live(run, m1);
    if (!m2) return 0;
    std::string low = operand_text(m1->operand1);
    std::string target;
    Line* last_use = m1;
    if (is_mov_from(run, m2, R_DX) &&
        same_text(m2->operand1.text,
                  displace_operand(run, low.c_str(), static_cast<int>(low.size()), 2, nullptr))) {
        target = doubleword_of(low);
        last_use = m2;
    } else {
        target = low;
    }
    if (still_read(run, R_AX, last_use) || still_read(run, R_DX, last_use)) return 0;
    if (last_use == m2) {
        annotate(m2, ANN_UNNECESSARY);
        ++run.lines_removed;
    }
    insert_after(run, run.current_line, "FISTP", target.c_str());
    annotate(run.current_line, ANN_REPLACED);
    annotate(l[2], ANN_UNNECESSARY);
    annotate(l[3], ANN_UNNECESSARY);
    annotate(m1, ANN_UNNECESSARY);
    run.lines_removed += 3;
    return 1;
}

// ---- FSTSW --------------------------------------------------------------------------------

// In the expanded compare PUSH AX and POP AX only keep AH around the status
// word transfer; an undefined AH needs no keeping:
//    FSTSW WORD _FTEMP              FSTSW WORD _FTEMP
//    PUSH AX                        FWAIT
//    FWAIT                  ->      MOV AH,BYTE _FTEMP[1]
//    MOV AH,BYTE _FTEMP[1]          SAHF
//    SAHF
//    POP AX
// The store itself is noted like any write to memory.
int rule_fstsw(Run& run) {
    Line** l = run.lookahead;
    const RegisterRecord* ax = &run.registers.record[R_AX];
    if (l[3] && (run.registers.record[R_AH].flags & REG_UNDEFINED) && has_opcode(l[0], OP_PUSH) &&
        l[0]->operand1.reg == ax) {
        Line* pop = next_live(run, l[3]);
        if (has_opcode(pop, OP_POP) && pop->operand1.reg == ax) {
            annotate(l[0], ANN_UNNECESSARY);
            annotate(pop, ANN_UNNECESSARY);
            run.lines_removed += 2;
        }
    }
    return 0;
}

}  // namespace tpx
