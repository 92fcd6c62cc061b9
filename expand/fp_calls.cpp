// Floating-point calls written as 8087 code (switch 7).
//
// The compiler does its real arithmetic through run-time routines that work
// on a stack of reals.  Each call of one is replaced, as its line is read,
// by the 8087 instructions that do the same work:
//
//    _CALL _FLOADD      ->   FLD QWORD [SI]
//    _CALL _FCMP        ->   FCOMPP / FSTSW WORD _FTEMP / PUSH AX / FWAIT /
//    JA L1                   MOV AH,BYTE _FTEMP[1] / SAHF / POP AX / JB L1
//
// and a real pushed as the argument of one of six mathematical functions
// becomes the instruction that computes the function on the 8087 stack:
//
//    _CALL _FPUSH  /  _CALL sqrt_  /  ADD SP,8      ->   FSQRT
//
// FINIT goes in at the entry of main_.  Relies on the floating-point rows
// entered into the symbol table with switch 7 and on the input pipeline,
// which calls the expansion once per unlabelled _CALL line at its lowest
// level; the look-ahead here reads through that level too.
#include "rules/run.h"
#include "expand/expand.h"
#include "expand/fp.h"
#include "expand/library.h"
#include "registers/registers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

const char* operand_tail(const char* text) {
    const char* blank = nullptr;
    for (const char* p = text; *p; ++p)
        if (*p == ' ') blank = p;
    if (blank) return blank + 1;
    for (const char* p = text; *p; ++p)
        if (*p == ':') return p + 1;
    return text;
}

const char* mirrored_jump(const Opcode* jump) {
    if (is_opcode(jump, OP_JA)) return "JB";
    if (is_opcode(jump, OP_JAE)) return "JBE";
    if (is_opcode(jump, OP_JB)) return "JA";
    if (is_opcode(jump, OP_JBE)) return "JAE";
    if (is_opcode(jump, OP_JZ)) return "JZ";
    if (is_opcode(jump, OP_JNZ)) return "JNZ";
    return nullptr;
}

namespace {

// Without switch T the 8087 code may not be longer than the call.
constexpr int16_t SPACE_LIMIT = 9;

bool too_big_for_space(const Run& run, int16_t size) { return !run.on(SW_T) && size > SPACE_LIMIT; }

Line* next_read_live_line(Run& run, Line* after) {
    return next_live_line_via(run, after, LEVEL_READ);
}

const LibraryRow* fp_call_row(const Run& run, const char* name) {
    if (name[0] != '_' || name[1] != 'F') return nullptr;
    const LibraryRow* row = lookup_library(run, name);
    if (row < fp_call_rows || row >= fp_call_rows + FP_CALL_ROWS) return nullptr;
    return row;
}

bool is_compare(const char* name) {
    return same_text(name, "_FCMP") || same_text(name, "_FCMPKEEP");
}

// «ADD SP,8»: the caller takes the real argument off the stack again.
bool takes_real_argument_off(const Run& run, const Line* z) {
    return is_opcode(z->opcode, OP_ADD) && z->operand1.reg == &run.registers.record[R_SP] &&
           (z->operand2.flags & KIND_MASK) == KIND_NUMBER &&
           number_value(z->operand2.text, static_cast<int>(z->operand2.length)) == 8;
}

//    _CALL _FPUSH                     ;-->  _CALL _FPUSH
//    _CALL sqrt_              ->      ;-->  _CALL sqrt_
//    ADD SP,8                         ;-->  ADD SP,8
//                                           FSQRT
// The function's texts are inserted whole, as the mnemonic field.  The line
// after the call goes only when it is the ADD SP,8 that takes the argument
// off again: any other line there is code of the program.
int expand_real_argument(Run& run, Line* k) {
    if (!same_text(k->operand1.text, "_FPUSH")) return 0;
    Line* f = next_read_live_line(run, k);
    if (!f || !is_opcode(f->opcode, OP_CALL)) return 0;
    const MathFunctionRow* row = math_function_row(f->operand1.text);
    if (!row || too_big_for_space(run, row->code_size)) return 0;
    Line* z = next_read_live_line(run, f);
    if (!z || !takes_real_argument_off(run, z)) return 0;
    annotate(z, ANN_UNNECESSARY);
    annotate(f, ANN_REPLACED);
    annotate(k, ANN_REPLACED);
    run.calls_saved += 2;
    run.lines_removed += 3;
    Line* after = z;
    for (int i = 0; i < row->replacement_count; ++i) {
        after = insert_line(run, after, "", row->replacement[i], "", "");
        ++run.lines_added;
    }
    return 1;
}

// The 8087 compare sets the flags with its operands the other way round
// from the routine's, so the jump that reads them is mirrored:
//    _CALL _FCMP / JA L1   ->   (the compare) / ;--> JA L1 / JB L1
// Gives false, and the call stays, when the line after the call is no jump
// of the mirror: the flags it might read would be the wrong way round.
bool mirror_compare_jump(Run& run, Line* k) {
    Line* y = next_read_live_line(run, k);
    const char* mirror = y ? mirrored_jump(y->opcode) : nullptr;
    if (!mirror) return false;
    insert_line(run, y, "", mirror, y->operand1.text, "");
    annotate(y, ANN_REPLACED);
    return true;
}

}  // namespace

void fp_call_expansion(Run& run, Line* k) {
    if (expand_real_argument(run, k)) return;
    const char* name = k->operand1.text;
    const LibraryRow* row = fp_call_row(run, name);
    if (!row) return;
    const LibraryVariant* v = run.on(SW_B) ? &row->big : &row->small;
    if (!v->replacement || too_big_for_space(run, v->code_size)) return;
    if (is_compare(name) && !mirror_compare_jump(run, k)) return;
    annotate(k, ANN_REPLACED);
    ++run.calls_saved;
    ++run.lines_removed;
    insert_replacement(run, k, v, true);
}

// main_: PUSH BP / MOV BP,SP [/ SUB SP,n]  gets FINIT after the frame:
//    main_: PUSH BP
//     MOV BP,SP
//     SUB SP,8
//     FINIT
// A _HELP_ call inserted after the MOV comes after the FINIT.
int fp_step(Run& run) {
    Line* cur = run.current_line;
    Line* l1 = run.lookahead[0];
    const RegisterRecord* bp = &run.registers.record[R_BP];
    const RegisterRecord* sp = &run.registers.record[R_SP];
    if (!cur->label[0] || !is_opcode(cur->opcode, OP_PUSH) || cur->operand1.reg != bp) return 0;
    if (!l1 || !is_opcode(l1->opcode, OP_MOV) || l1->operand1.reg != bp || l1->operand2.reg != sp)
        return 0;
    if (!run.on(SW_I) || !same_text(cur->label, "main_:")) return 0;
    Line* at = l1;
    Line* l2 = run.lookahead[1];
    if (l2 && is_opcode(l2->opcode, OP_SUB) && l2->operand1.reg == sp) at = l2;
    insert_line(run, at, "", "FINIT", "", "");
    ++run.lines_added;
    return 0;
}

}  // namespace tpx
