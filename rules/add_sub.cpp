// The ADD and SUB rules: adding or subtracting 0 is dropped (and turns a
// following ADC or SBB into ADD or SUB) when no later line reads the flags
// it sets, 1 becomes INC or DEC when the flags allow, and a constant with a
// zero low byte works on the high byte when the flags allow (ADD AH,1 sets
// the zero flag from AH alone, ADD AX,256 from all of AX).
//
// Relies on the flags-needed test, the byte split and the current-line
// context.  1 when the line was rewritten, else 0: the general register
// update then applies.
#include "rules/steps.h"
#include "rules/conventions.h"

namespace tpx {

namespace {

// What tells the two rules apart.
struct AddSubRule {
    IntegerOpcode carry_form;  // ADC or SBB after the line
    const char* name;          // ADD or SUB
    const char* by_one;        // INC or DEC
};
constexpr AddSubRule ADD_RULE{OP_ADC, "ADD", "INC"};
constexpr AddSubRule SUB_RULE{OP_SBB, "SUB", "DEC"};

// ADD WORD _x_,0 / ADC WORD _x_[2],0  ->  ADD WORD _x_[2],0
// The carry that L1 would add is that of the current line: 0, and L1's
// replacement sets the flags as L1 would have.  Without such an L1 the line
// goes only when no later line reads its flags: SUB BX,0 / JL L stays.
bool nothing_added(Run& run, const AddSubRule& rule) {
    if (op2_value(run) != 0) return false;
    Line* l1 = lookahead1(run);
    if (line_is(l1, rule.carry_form)) {
        insert_line(run, l1, empty_text, rule.name, l1->operand1.text, l1->operand2.text);
        annotate(l1, ANN_REPLACED);
    } else if (flags_are_needed(run)) {
        return false;
    }
    return rewritten(run, ANN_UNNECESSARY, run.lines_removed);
}

// ADD SI,1 -> INC SI  when no later line reads the carry first.
bool step_by_one(Run& run, const AddSubRule& rule) {
    if (op2_value(run) != 1 || flags_are_needed(run)) return false;
    insert_after_current(run, rule.by_one, run.op1_text, empty_text);
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

int add_sub_rules(Run& run, const AddSubRule& rule) {
    if (!op2_is_number(run) || carries_label(run)) return 0;
    if (nothing_added(run, rule) || step_by_one(run, rule)) return 1;
    if (flags_are_needed(run)) return 0;
    return byte_split(run, SPLIT_ADD_SUB);
}

}  // namespace

int rule_add(Run& run) {
    if (index_register_preservation(run)) return 1;
    return add_sub_rules(run, ADD_RULE);
}

int rule_sub(Run& run) {
    if (switch_table_displacement(run)) return 1;
    return add_sub_rules(run, SUB_RULE);
}

}  // namespace tpx
