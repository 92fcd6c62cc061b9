// The stack below BP: how far SP stands below BP, and what a push writes.
//
// A compiler frees block locals and pushed temporaries by moving SP up
// (INC SP, ADD SP,n, POP, MOV SP,BP) and may read such a word back through
// BP while it is still in use; a later PUSH writes the same word again.  So
// a PUSH forgets what registers held from the word it writes, [BP-(d+2)]
// when SP stands d bytes below BP, and every content taken through BP when
// d is not known.  The depth becomes known at MOV BP,SP (and ENTER n,0) and
// follows every line that moves SP by a known amount; any other change of
// SP, a load of BP, a return, a call whose called function removes its own
// arguments, and code written by hand make it unknown.
//
// Runs after the rule handler or the general update of every line that
// stays in the code (a line that a rule replaced leaves the effect to the
// lines put in its place).  Labels keep the depth: the compiler's code has
// the same depth on every path into a label.
#include "registers/model.h"
#include "registers/contents.h"
#include "registers/labels.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

bool is_function_entry(const RegisterModel& run, const Line* line);

struct Depth {
    RegisterState& s;
    void unknown() { s.stack_depth_known = false; }
    void set(int d) {
        s.stack_depth_known = true;
        s.stack_depth = d;
    }
    void move(int bytes) { s.stack_depth += bytes; }  // SP goes down by bytes
};

bool is_register(const Operand& d, const RegisterModel& run, RegisterIndex i) {
    return d.reg == &run.registers.record[i];
}

bool is_number(const Operand& d) { return !d.reg && (d.flags & KIND_MASK) == KIND_NUMBER; }

int value_of(const Operand& d) {
    return static_cast<int16_t>(number_value(d.text, static_cast<int>(d.length)));
}

// PUSH x, PUSHF, and the unknown forms that push more (PUSHA): the word
// at [BP-(d+2)] is written, and SP goes down by 2.
void push_word(RegisterModel& run, Depth& depth) {
    RegisterState& s = run.registers;
    forget_stack_word(run, s.stack_depth_known, -(s.stack_depth + 2));
    depth.move(2);
}

// The line writes SP or BP in a way the depth does not follow.
bool writes_register(const Line* y, const RegisterModel& run, RegisterIndex i) {
    const Opcode* op = y->opcode;
    if (!op) return false;
    if (is_register(y->operand1, run, i) && (op->properties & (OPC_WRITES1 | OPC_EXCHANGE)))
        return true;
    return is_register(y->operand2, run, i) && (op->properties & OPC_EXCHANGE);
}

// The stack effect of one instruction the opcode table knows.
void known_instruction(RegisterModel& run, Line* y, Depth& depth) {
    const Opcode* op = y->opcode;
    const Operand& a = y->operand1;
    const Operand& b = y->operand2;
    bool sp_first = is_register(a, run, R_SP);
    if (is_opcode(op, OP_PUSH)) {
        push_word(run, depth);
        return;
    }
    if (is_opcode(op, OP_POP) && !sp_first) {
        depth.move(-2);
    } else if (is_opcode(op, OP_MOV) && sp_first && is_register(b, run, R_BP)) {
        depth.set(0);  // MOV SP,BP
    } else if (is_opcode(op, OP_MOV) && is_register(a, run, R_BP) && is_register(b, run, R_SP)) {
        forget_frame(run);
        depth.set(0);  // MOV BP,SP
        return;
    } else if ((is_opcode(op, OP_ADD) || is_opcode(op, OP_SUB)) && sp_first && is_number(b)) {
        depth.move(is_opcode(op, OP_SUB) ? value_of(b) : -value_of(b));
    } else if ((is_opcode(op, OP_INC) || is_opcode(op, OP_DEC)) && sp_first) {
        depth.move(is_opcode(op, OP_DEC) ? 1 : -1);
    } else if (is_opcode(op, OP_RET)) {
        depth.unknown();
    } else if (is_opcode(op, OP_CALL) && (y->marks & MARK_CLEANED)) {
        depth.unknown();  // the called function removes its arguments
    } else if (writes_register(y, run, R_SP)) {
        depth.unknown();
    }
    if (writes_register(y, run, R_BP)) {
        forget_frame(run);
        depth.unknown();
    }
}

// The 80186 frame instructions, which the 80186 table lists without
// properties.
bool is_frame_instruction(const Line* y) {
    return is_opcode_186(y->opcode, OP_ENTER) || is_opcode_186(y->opcode, OP_LEAVE);
}

// ENTER n,0 makes a frame of n bytes; LEAVE takes it down and reloads BP.
// Other lines the table does not know: PUSHF and POPF, and anything else
// that may push or pop.  ENTER and LEAVE come here with their entry or,
// without switch 1, with none: the mnemonic tells them.
void other_instruction(RegisterModel& run, Line* y, Depth& depth) {
    const char* m = y->mnemonic;
    if (same_text(m, "ENTER")) {
        forget_frame(run);
        if (is_number(y->operand1) && is_number(y->operand2) && value_of(y->operand2) == 0)
            depth.set(value_of(y->operand1));
        else
            depth.unknown();
    } else if (same_text(m, "LEAVE")) {
        forget_frame(run);
        depth.unknown();
    } else if (same_text(m, "PUSHF")) {
        push_word(run, depth);
    } else if (same_text(m, "POPF")) {
        depth.move(-2);
    } else if (same_prefix(m, "PUSH", 4)) {
        forget_stack_word(run, 0, 0);
        depth.unknown();
    } else if (same_prefix(m, "POP", 3)) {
        depth.unknown();
    }
}

}  // namespace

namespace {

void stack_step(RegisterModel& run, Line* line) {
    Depth depth{run.registers};
    bool warning = (line->marks & MARK_WARNING) != 0;
    if (is_dead(line) && !warning) return;  // replaced: its new lines do it
    if (is_hand_written(line)) {
        forget_stack_word(run, 0, 0);
        depth.unknown();
        return;
    }
    // A function entry: the caller's depth says nothing here.
    if (is_function_entry(run, line)) depth.unknown();
    bool before = run.registers.stack_depth_known;
    int old = run.registers.stack_depth;
    if (line->opcode && !is_frame_instruction(line))
        known_instruction(run, line, depth);
    else
        other_instruction(run, line, depth);
    // A warning line is written as a comment: whether its push or pop is
    // done is not known.
    if (warning && (!before || !run.registers.stack_depth_known || old != run.registers.stack_depth))
        depth.unknown();
}

bool is_function_entry(const RegisterModel& run, const Line* line) {
    if (!line->label[0] || is_dead(line)) return false;
    // By its mnemonic: a labelled ENTER begins a function with switch 1 or not.
    if (same_text(line->mnemonic, "ENTER")) return true;
    return is_opcode(line->opcode, OP_PUSH) && is_register(line->operand1, run, R_BP);
}

}  // namespace

void after_line(RegisterModel& run, Line* line) {
    if (is_function_entry(run, line)) label_forget_passed_flags(run);
    stack_step(run, line);
    note_label_flags(run, line);
}

}  // namespace tpx
