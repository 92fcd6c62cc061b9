// The dead-code step: whether the current line can be reached by falling
// through from the line before, and the deletion of lines that cannot.
//
// Runs after the label step (which sets the state back to reachable at
// every label) once all four look-ahead lines are known.  Relies on the
// return rule of the stack clean-up for reachable returns.
#include <cstring>
#include <string>

#include "rules/run.h"
#include "flow/flow.h"
#include "flow/labels.h"
#include "rules/handlers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/symbols.h"

namespace tpx {

namespace {

// A reachable line: after « _RET» or « JMP L7» nothing falls through,
// unless the JMP goes to the very next line (« JMP L7» / «L7:»).
int reachable_line(Run& run) {
    Line* line = run.current_line;
    FlowState& f = run.flow;
    if (is_opcode(run.current_opcode, OP_RET)) {
        if (rule_ret(run)) return 1;
        f.code_unreachable = 1;
        return 0;
    }
    if (is_opcode(run.current_opcode, OP_JMP)) {
        Line* next = next_code_line(run, line);
        f.code_unreachable = next && carries_label(next, run.op1_text, run.op1_length) ? 0 : 1;
    }
    return 0;
}

//    JMP L7                JMP L7
//    MOV AX,1      ->     ;...--> MOV AX,1
//    DW 5                  DW 5
//   L7:                   L7:
// A line outside the symbol table (a data directive) stays; a jump in dead
// code is remembered, so that a label only it names can go too.
int unreachable_line(Run& run) {
    Line* line = run.current_line;
    if (!run.current_opcode) return 0;
    if (is_jump(run.current_opcode)) note_dead_jump(run, run.op1_text);
    annotate(line, ANN_DEAD);
    ++run.lines_removed;
    return 1;
}

}  // namespace

// A jump the opcode table does not list (JC, JS, JCXZ, LOOP, ...) stays in
// the output wherever it stands, so its target is a way in like any other:
// the registers it carries are recorded there, and the label stays.
bool is_unlisted_jump(const Line* line) {
    const char* m = line->mnemonic;
    return !line->opcode && (m[0] == 'J' || std::strncmp(m, "LOOP", 4) == 0);
}

void note_unlisted_jump(Run& run) {
    Line* line = run.current_line;
    if (!is_unlisted_jump(line) || !line->operand1.text[0]) return;
    std::string target(line->operand1.text, line->operand1.length);
    if (target.find_first_of(" [:") != std::string::npos) return;
    note_jump(run, target.c_str());
}

int dead_code_step(Run& run) {
    note_unlisted_jump(run);
    if (run.flow.code_unreachable == 0) return reachable_line(run);
    return unreachable_line(run);
}

}  // namespace tpx
