// The label step: the first look of the control flow at every line that
// the main loop works on, run once look-ahead line 1 is known.
//
// It lets the jump table after an indirect jump or a _SWITCH call pass,
// noting each entry as a jump; removes labels that only dead code jumps to;
// starts a function at a labelled PUSH BP or ENTER; and at any other label
// gives the registers the contents that the recorded jumps carry there.
// Relies on the label table (labels.h), reset_registers of the register
// model, and the stack clean-up's function-entry hook.
#include <cstring>
#include <string>

#include "rules/run.h"
#include "flow/flow.h"
#include "flow/labels.h"
#include "registers/contents.h"
#include "source/editing.h"
#include "source/symbols.h"

namespace tpx {

namespace {

constexpr uint16_t LINE_AFTER_TABLE_JUMP = 2;

bool has_label(const Line* line) { return line->label[0] != '\0'; }

// « main_: PUSH BP» or a labelled ENTER.
bool is_function_entry(const Run& run) {
    if (is_opcode(run.current_opcode, OP_PUSH) && run.op1_reg == &run.registers.record[R_BP])
        return true;
    return is_opcode_186(run.current_opcode, OP_ENTER);
}

// The line right after « JMP WORD _tab_[BX]» or « CALL _SWITCH» passes as it
// is, whatever it holds.
bool passes_after_table_jump(Run& run) {
    FlowState& f = run.flow;
    if (f.switch_table_count != 0) ++f.switch_table_count;
    return f.switch_table_count == LINE_AFTER_TABLE_JUMP;
}

// Each unlabelled line of the table after that names a jump target:
//    DW L3      notes a jump to L3
//    DW 5,L4    notes a jump to L4
// The first labelled line ends the table.
bool is_table_entry(Run& run, Line* line) {
    FlowState& f = run.flow;
    if (f.switch_table_count <= LINE_AFTER_TABLE_JUMP) return false;
    if (has_label(line)) {
        f.switch_table_count = 0;
        return false;
    }
    const char* target = line->operand1.text;
    if (const char* comma = std::strchr(target, ',')) target = comma + 1;
    note_jump(run, target);
    return true;
}

// What the flags and the direction flag were known to say ends at a label.
void forget_flag_states(Run& run) {
    run.registers.flags_setter = 0;
    run.registers.flags_register = nullptr;
    run.rules.direction_clear = 0;
}

// So does the compare of the line before when a jump can come to the label:
//     CMP AX,5 / L1: JNZ L3
// teaches that AX holds 5 only when the flags at L1 are those of the CMP.
// A label that no jump names is reached by falling through alone.
void forget_compare_when_jumped_to(Run& run, Line* line, const std::string& name) {
    if (!run.carried_flags || !(run.current_props & OPC_CONDJUMP)) return;
    LabelEntry* e = label_find(run, name.c_str());
    if ((e && (e->flags & (LABEL_SNAPSHOT | LABEL_DEFINED))) || jumped_to_later(run, line, name))
        run.carried_flags = nullptr;
}

// A label that only jumps inside dead code name:
//    JMP L9 / JMP L5 (dead) / ... / L5:   becomes   ;...--> L5:
// The unreachable state goes on past it.  A jump further down that comes
// back to the label is a way in too: such a label stays.
bool drops_dead_label(Run& run, Line* line, const std::string& name) {
    LabelEntry* e = label_find(run, name.c_str());
    if (!e || (e->flags & LABEL_USED_BITS) != LABEL_DEAD_REF) return false;
    if (jumped_to_later(run, line, name)) return false;
    label_drop_first(run);
    drop_label_line(run, line, ANN_DEAD);
    return true;
}

// « main_: PUSH BP» starts a function: nothing of the one before counts.
// With switch H:
//    main_: PUSH BP        main_: PUSH BP
//     MOV BP,SP       ->    MOV BP,SP
//                           _CALL _HELP_
void start_function(Run& run, const std::string& name) {
    label_clear(run);
    reset_registers(run, REG_UNDEFINED, REG_UNDEFINED);
    cleanup_function_entry(run, name.c_str());
    if (run.on(SW_H) && is_opcode(run.current_opcode, OP_PUSH)) {
        // Without a next live line the call goes right after the entry line.
        Line* after = run.lookahead[0] ? run.lookahead[0] : run.current_line;
        insert_line(run, after, "", "_CALL", "_HELP_", "");
        ++run.lines_added;
    }
    run.flow.code_unreachable = 0;
}

}  // namespace

int label_step(Run& run) {
    Line* line = run.current_line;
    const Opcode* previous = run.flow.previous_opcode;
    run.flow.previous_opcode = run.current_opcode;
    if (passes_after_table_jump(run)) return 1;
    if (is_table_entry(run, line)) return 1;
    if (!has_label(line) || line->sequence == run.flow.label_handed_on) return 0;
    forget_flag_states(run);
    std::string name = label_name(line);
    if (drops_dead_label(run, line, name)) return 1;
    if (is_function_entry(run)) {
        start_function(run, name);
        return 0;
    }
    forget_compare_when_jumped_to(run, line, name);
    define_label(run, line, previous);
    run.flow.code_unreachable = 0;
    return run.current_opcode ? 0 : 1;
}

void clear_label_table(Run& run) { label_clear(run); }

void label_handed_on(Run& run, const Line* line) { run.flow.label_handed_on = line->sequence; }

}  // namespace tpx
