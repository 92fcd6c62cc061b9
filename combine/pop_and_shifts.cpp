// The POP rule, and the merge of a run of single-bit shifts into one shift
// by an immediate count (80186 forms).
//
// Relies on the register substitution step, the liveness search
// (dead_after) and the flags-needed test.
#include <string>

#include "combine/combine.h"
#include "combine/window.h"

namespace tpx {

namespace {

// 80186 shifts use the count modulo 32: a longer run is merged in parts.
constexpr int LONGEST_MERGED_RUN = 31;

bool is_general_word_register(Run& run, const RegisterRecord* g) {
    return g && has_family(run, g) && !is_byte_register(g) && !is_segment_register(g);
}

// MOV a,b with registers a and b.
bool is_register_copy(const Line* l) {
    return line_is(l, OP_MOV) && l->operand1.reg && l->operand2.reg;
}

// CMP a,0 or OR a,a.
bool tests_zero(const Line* l, const RegisterRecord* a) {
    if (!l || l->operand1.reg != a) return false;
    if (line_is(l, OP_OR)) return l->operand2.reg == a;
    return line_is(l, OP_CMP) && !l->operand2.reg && (l->operand2.flags & OPND_ZERO);
}

// POP CX / MOV AX,BX / MOV BX,CX / OR AX,AX  ->  OR BX,BX / POP BX
// The test is made on the old value before the register is reloaded;
// neither a nor r is loaded any more, so both must be dead afterwards.
int pop_test_moved(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (!r || r == &run.registers.record[R_BP] || r == &run.registers.record[R_SP]) return 0;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    Line* l3 = lookahead_at(run, 3);
    if (!l3 || carries_label(run) || !is_register_copy(l1) || !is_register_copy(l2)) return 0;
    RegisterRecord* a = l1->operand1.reg;
    RegisterRecord* b = l1->operand2.reg;
    if (l2->operand1.reg != b || l2->operand2.reg != r || !tests_zero(l3, a)) return 0;
    if (!is_general_word_register(run, a) || !is_general_word_register(run, b)) return 0;
    if (same_family(run, a, b) || same_family(run, a, r) || same_family(run, b, r)) return 0;
    if (!plain_between(run.current_line, l3)) return 0;
    if (!dead_after(run, a, l3) || !dead_after(run, r, l3)) return 0;
    insert_line(run, l3, empty_text, "POP", b->name, empty_text);
    insert_line(run, l3, empty_text, "OR", b->name, b->name);
    if (line_is(l3, OP_CMP)) run.lines_improved += 1;
    for (Line* l : {l3, l2, l1, run.current_line}) annotate(l, ANN_COMBINED);
    run.lines_removed += 2;
    return 1;
}

// The line directly after `l` continues a run of « SHL AX,1» lines.
bool continues_run(const Line* l, const Opcode* opcode, const RegisterRecord* r) {
    return l && !l->label[0] && l->opcode == opcode && l->operand1.reg == r &&
           operand_is(l->operand2, "1");
}

}  // namespace

int rule_pop(Run& run) {
    if (register_substitution(run)) return 1;
    return pop_test_moved(run);
}

// SHL AX,1 / SHL AX,1 / SHL AX,1  ->  SHL AX,3
// A count above 1 leaves the overflow flag undefined, so the run is merged
// only when no later line reads the flags.
int shift_run_merge(Run& run) {
    if (!run.on(SW_1) || carries_label(run)) return 0;
    RegisterRecord* r = run.op1_reg;
    if (!r || !operand_is(*run.current_op2, "1")) return 0;
    Line* run_lines[LONGEST_MERGED_RUN] = {run.current_line};
    int k = 1;
    while (k < LONGEST_MERGED_RUN) {
        Line* l = next_code_line(run, run_lines[k - 1]);
        if (!continues_run(l, run.current_opcode, r)) break;
        run_lines[k++] = l;
    }
    if (k < 3) return 0;
    Line* last = run_lines[k - 1];
    if (flags_needed(run, last)) return 0;
    DecimalText count(static_cast<uint16_t>(k));
    insert_line(run, last, empty_text, run.current_line->mnemonic, r->name, count.text);
    for (int i = 0; i < k; ++i) annotate(run_lines[i], ANN_COMBINED);
    run.lines_removed += k - 1;
    return 1;
}

}  // namespace tpx
