// 80186 forms (switch 1): short 8086 sequences that one 80188/80186
// instruction does, made by the MOV rule and by the PUSH rule handler.
//
//   MOV AX,5 / PUSH AX                   ->  PUSH 5
//   MOV SP,BP / POP BP                   ->  LEAVE
//   MOV CX,300 / MUL CX                  ->  IMULI AX,AX,300
//   MOV CL,4 / SHL WORD _x_,CL           ->  SHL WORD _x_,4
//   MOV AX,src / L1 / IMULI AX,AX,k / MOV t,AX  ->  L1 / IMULI t,src,k
//   PUSH BP / MOV BP,SP / SUB SP,6       ->  ENTER 6,0
//
// Relies on the look-ahead lines of the current-line context, the liveness
// search (`next_reader`), the flags-needed test and the source conflict
// test of the combining window.  Neither rule updates the register
// contents: the lines it annotates are gone, and the lines it inserts are
// met by the main loop in their turn.  A line that takes over the current
// line's label is marked, so that the label is not defined a second time.
#include <cstring>
#include <string>

#include "combine/combine.h"
#include "combine/window.h"
#include "flow/flow.h"
#include "rules/conventions.h"

namespace tpx {

namespace {

bool operand_is_register(const Operand& d, const RegisterRecord* r) { return r && d.reg == r; }

// BP, SP and the segment registers carry no read or write marks, so the
// liveness search cannot tell when they are read: no form drops a value
// of theirs.
bool has_marks(Run& run, const RegisterRecord* r) {
    return r && index_of(run, r) < GENERAL_REGISTERS && !is_segment_register(r);
}

bool is_dead_after(Run& run, RegisterRecord* r, Line* line) {
    return has_marks(run, r) && next_reader(run, r, line) == nullptr;
}

bool is_word_register(const RegisterRecord* r) { return r && !is_byte_register(r); }

bool is_number_operand(uint16_t flags, const RegisterRecord* reg) {
    return !reg && (flags & OPND_VALUE) && (flags & OPND_CONST);
}

// "@DWORD _p_+2" stands for the segment of _p_.
bool names_segment(const char* text) {
    if (same_prefix(text, "SEG ", 4)) return true;
    size_t n = std::strlen(text);
    return text[0] == '@' && n > 2 && text[n - 2] == '+' && text[n - 1] == '2';
}

// A shift or rotate handled by the shift rule.
bool is_shift_line(const Line* line) {
    return line_is(line, OP_SHL) || line_is(line, OP_SHR) || line_is(line, OP_SAR) ||
           line_is(line, OP_ROL) || line_is(line, OP_ROR);
}

bool has_own_label(const Line* line) { return line->label[0] != '\0'; }

// The inserted line takes over the current line's label.
Line* insert_with_current_label(Run& run, Line* after, const char* mnemonic, const char* op1,
                                const char* op2) {
    Line* line = insert_line(run, after, run.current_line->label, mnemonic, op1, op2);
    if (has_own_label(run.current_line)) label_handed_on(run, line);
    return line;
}

// ---- the forms -----------------------------------------------------------------

// MOV AX,5 / PUSH AX  ->  PUSH 5   when AX is dead after the PUSH.
bool push_of_constant(Run& run, Line* l1) {
    RegisterRecord* r = run.op1_reg;
    if (run.op2_reg || !(run.op2_flags & OPND_CONST) || names_segment(run.op2_text)) return false;
    if (!line_is(l1, OP_PUSH) || !operand_is_register(l1->operand1, r)) return false;
    if (!is_dead_after(run, r, l1)) return false;
    insert_with_current_label(run, l1, "PUSH", run.op2_text, empty_text);
    annotate(l1, ANN_COMBINED);
    return rewritten(run, ANN_COMBINED, run.lines_removed);
}

// MOV SP,BP / POP BP  ->  LEAVE
bool leave(Run& run, Line* l1) {
    RegisterRecord* bp = register_at(run, R_BP);
    if (run.op1_reg != register_at(run, R_SP) || run.op2_reg != bp) return false;
    if (!line_is(l1, OP_POP) || !operand_is_register(l1->operand1, bp)) return false;
    insert_with_current_label(run, l1, "LEAVE", empty_text, empty_text);
    annotate(l1, ANN_COMBINED);
    return rewritten(run, ANN_COMBINED, run.lines_removed);
}

// MOV CX,300 / MUL CX  ->  IMULI AX,AX,300   (the low word is the same for
// a signed and an unsigned product); DX and the carry and overflow flags
// of the multiply must not be read afterwards.
bool multiply_by_constant(Run& run, Line* u) {
    RegisterRecord* r = run.op1_reg;
    if (run.on(SW_T)) return false;
    if (!line_is(u, OP_MUL) && !line_is(u, OP_IMUL)) return false;
    if (!operand_is_register(u->operand1, r) || !is_word_register(r)) return false;
    if (op2_value(run) <= 256) return false;
    if (!is_dead_after(run, register_at(run, R_DX), u) || flags_needed(run, u)) return false;
    std::string operands = std::string("AX,") + run.op2_text;
    insert_line(run, u, empty_text, "IMULI", "AX", operands.c_str());
    annotate(u, ANN_REPLACED);
    return rewritten(run, ANN_ABSORBED, run.lines_removed);
}

// MOV CL,4 / SHL WORD _x_,CL  ->  SHL WORD _x_,4
bool shift_by_constant(Run& run, Line* u) {
    RegisterRecord* r = run.op1_reg;
    if (r != register_at(run, R_CL) && r != register_at(run, R_CX)) return false;
    if (!is_shift_line(u) || !operand_is_register(u->operand2, r)) return false;
    std::string target(u->operand1.text, u->operand1.length);
    insert_line(run, u, empty_text, u->mnemonic, target.c_str(), run.op2_text);
    annotate(u, ANN_REPLACED);
    return rewritten(run, ANN_ABSORBED, run.lines_removed);
}

// The forms through U, the next reader of r, for a numeric source.
bool forms_through_next_reader(Run& run) {
    if (!op2_is_number(run) || carries_label(run)) return false;
    RegisterRecord* r = run.op1_reg;
    if (!has_marks(run, r)) return false;
    Line* u = next_reader(run, r, run.current_line);
    if (!u || has_own_label(u) || !is_dead_after(run, r, u)) return false;
    return multiply_by_constant(run, u) || shift_by_constant(run, u);
}

// MOV AX,WORD _a_ / MOV BX,WORD _b_ / IMULI AX,AX,300 / MOV SI,AX
//   ->  MOV BX,WORD _b_ / IMULI SI,WORD _a_,300      when AX is dead after.
bool three_operand_multiply(Run& run) {
    Line* l1 = run.lookahead[0];
    Line* l2 = run.lookahead[1];
    Line* l3 = run.lookahead[2];
    RegisterRecord* ax = register_at(run, R_AX);
    if (run.op1_reg != ax || carries_label(run) || !l1 || !l2 || !l3) return false;
    if (!is_opcode_186(l2->opcode, OP_IMULI)) return false;
    if (l2->operand1.reg != ax || l2->operand2.reg != ax) return false;
    RegisterRecord* t = l3->operand1.reg;
    if (!line_is(l3, OP_MOV) || l3->operand2.reg != ax || !t || is_segment_register(t)) return false;
    const Operand& src = *run.current_op2;
    if (!run.op2_reg && (run.op2_flags & OPND_CONST)) return false;
    if (!run.op2_reg && !op2_is_memory(run)) return false;
    if (l1->marks & (READS_AX | WRITES_AX)) return false;
    if (conflicts_with_source(run, l1, src, SourceConflict::any_store_or_jump)) return false;
    if (!is_dead_after(run, ax, l3)) return false;
    std::string operands = std::string(run.op2_text) + "," + l2->operand3;
    insert_line(run, l3, empty_text, "IMULI", t->name, operands.c_str());
    annotate(l3, ANN_COMBINED);
    annotate(l2, ANN_COMBINED);
    annotate(run.current_line, ANN_COMBINED);
    run.lines_removed += 2;
    return true;
}

}  // namespace

int mov_forms_186(Run& run) {
    if (!run.on(SW_1)) return 0;
    Line* l1 = run.lookahead[0];
    if (!l1) return 0;
    if (push_of_constant(run, l1)) return 1;
    if (leave(run, l1)) return 1;
    if (forms_through_next_reader(run)) return 1;
    return three_operand_multiply(run) ? 1 : 0;
}

// PUSH BP / MOV BP,SP / SUB SP,6  ->  ENTER 6,0
// PUSH BP / MOV BP,SP             ->  ENTER 0,0
// A label of the PUSH line goes on a line of its own before the ENTER.
// The SUB is absorbed only when its flags are not read afterwards and its
// count is a number the frame size can take.
int rule_push(Run& run) {
    if (!run.on(SW_1)) return 0;
    RegisterRecord* bp = register_at(run, R_BP);
    Line* l1 = run.lookahead[0];
    Line* l2 = run.lookahead[1];
    if (run.op1_reg != bp || !line_is(l1, OP_MOV)) return 0;
    if (l1->operand1.reg != bp || l1->operand2.reg != register_at(run, R_SP)) return 0;
    const char* frame = "0";
    Line* last = l1;
    std::string size;
    if (line_is(l2, OP_SUB) && l2->operand1.reg == register_at(run, R_SP) &&
        is_number_operand(l2->operand2.flags, l2->operand2.reg) && l2->operand2.text[0] != '-' &&
        !flags_needed(run, l2)) {
        size.assign(l2->operand2.text, l2->operand2.length);
        frame = size.c_str();
        last = l2;
        annotate(l2, ANN_COMBINED);
        ++run.lines_removed;
    }
    insert_line(run, last, empty_text, "ENTER", frame, "0");
    Line* label_line = insert_line(run, last, run.current_line->label, empty_text, empty_text,
                                   empty_text);
    if (has_own_label(run.current_line)) label_handed_on(run, label_line);
    annotate(l1, ANN_COMBINED);
    return rewritten(run, ANN_COMBINED, run.lines_removed);
}

}  // namespace tpx
