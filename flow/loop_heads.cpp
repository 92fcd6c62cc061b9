// Loop heads: labels that a jump further down the function goes back to.
//
// The contents that the recorded jumps carry to a label are all the paths
// into it only while no jump below the label returns to it.  Whether one
// does is found by one look over the rest of the function, from the first
// label line that asks to the next function entry (or the end of the
// input), kept until a label line asks that the look did not cover.  The
// look reads lines ahead through the input pipeline, as the other
// look-ahead walks do, but never more than LOOK_LIMIT of them: a label that
// no jump comes back to within that many lines of its own line counts as a
// loop head all the same.
//
// A jump that the main loop will delete as dead code (one that stands after
// a JMP or a return, before the next label) brings nobody back and does not
// count.  The look follows the main loop's own reachability for that: a
// label makes the code reachable again, a jump table (after an indirect
// jump or a _SWITCH call, up to the first label after the line that follows
// the jump) is never dead code, and a line outside the symbol table or
// written by hand stays in the output wherever it stands.
#include <cstring>
#include <string>

#include "rules/run.h"
#include "flow/labels.h"
#include "source/pipeline.h"
#include "source/symbols.h"

namespace tpx {

namespace {

constexpr int64_t LOOK_LIMIT = 4096;

bool is_push_bp(Run& run, const Line* line) {
    return is_opcode(line->opcode, OP_PUSH) && line->operand1.reg == &run.registers.record[R_BP];
}

bool is_label_only(const Line* line) { return line->label[0] && !line->mnemonic[0]; }

// « f_: PUSH BP», a labelled ENTER, or « f_:» on a line of its own with
// « PUSH BP» right after it begins the next function.  (No jump goes from
// one function into another, so the look can end there.)
bool begins_function(Run& run, const Line* line, const Line* before) {
    if (line->label[0]) return is_push_bp(run, line) || line->opcode == &opcodes_186[OP_ENTER];
    return before && is_label_only(before) && is_push_bp(run, line);
}

void note_reference(Run& run, const char* target, int64_t at) {
    if (!target[0]) return;
    run.flow.reach[target].last_jump_at = at;
}

// A jump names its target; so may a line outside the symbol table (a jump
// table entry « DW L3» or « DW 5,L3», or code written by hand).
void note_references(Run& run, const Line* line, int64_t at) {
    if (is_jump(line->opcode)) {
        note_reference(run, std::string(line->operand1.text, line->operand1.length).c_str(), at);
        return;
    }
    if (line->opcode) return;
    const char* field = line->operand1.text;
    note_reference(run, field, at);
    if (const char* comma = std::strchr(field, ',')) note_reference(run, comma + 1, at);
}

// « JMP WORD [BX]» or « _CALL _SWITCH»: the lines after it are a jump table.
bool starts_table(const Line* line) {
    if (is_opcode(line->opcode, OP_JMP))
        return std::memchr(line->operand1.text, '[', line->operand1.length) != nullptr;
    return is_opcode(line->opcode, OP_CALL) && std::strcmp(line->operand1.text, "_SWITCH") == 0;
}

// Whether the lines that the look passes can be reached, as the main loop
// will find: after « JMP L7» or « _RET» nothing is, up to the next label.
struct Reachability {
    bool dead = false;
    int table = 0;  // lines since the jump that starts a jump table; 0: none

    // 1 when the jumps that `line` holds will stay in the code.
    bool keeps(const Line* line) {
        bool labelled = line->label[0] != '\0';
        if (is_hand_written(line)) {
            if (labelled) dead = false;
            return true;
        }
        if (table != 0) {
            ++table;
            if (table == 2 || !labelled) return true;
            table = 0;
        }
        if (labelled) dead = false;
        return !dead || !line->opcode;
    }

    // What the line, when it stays, does to the lines after it.  (A JMP to
    // the very next line leaves the code reachable, but that line carries a
    // label, which makes it so anyway.)
    void pass(const Line* line) {
        if (dead || is_hand_written(line) || table != 0) return;
        if (starts_table(line))
            table = 1;
        else if (is_opcode(line->opcode, OP_JMP) || is_opcode(line->opcode, OP_RET))
            dead = true;
    }
};

void note_definition(Run& run, const Line* line, int64_t at) {
    size_t n = std::strlen(line->label);
    if (n < 2 || line->label[n - 1] != ':') return;
    LabelReach& r = run.flow.reach[std::string(line->label, n - 1)];
    if (r.defined_at >= 0) return;
    r.defined_at = at;
    r.defining_sequence = line->sequence;
}

void look_ahead_from(Run& run, Line* from) {
    FlowState& f = run.flow;
    f.reach.clear();
    f.reach_cut_short = false;
    int64_t at = 0;
    const Line* before = nullptr;
    Reachability reach;
    for (Line* l = from; l; l = next_code_line(run, l), ++at) {
        if (at == LOOK_LIMIT) {
            f.reach_cut_short = true;
            return;
        }
        if (is_dead(l)) continue;
        if (l != from && begins_function(run, l, before)) return;
        if (l->label[0]) note_definition(run, l, at);
        if (reach.keeps(l)) {
            note_references(run, l, at);
            reach.pass(l);
        }
        before = l;
    }
}

bool covers(const FlowState& f, const Line* line, const std::string& name) {
    auto it = f.reach.find(name);
    return it != f.reach.end() && it->second.defined_at >= 0 &&
           it->second.defining_sequence == line->sequence;
}

}  // namespace

//    L1:               <- a loop head: the JMP below comes back to it
//     MOV AX,1
//     ...
//     JMP L1
// A look that stopped short answers "no jump back" only after a look of its
// own from the label line; when that one stops short too, the label counts
// as a loop head.
bool jumped_to_later(Run& run, Line* label_line, const std::string& name) {
    if (!covers(run.flow, label_line, name)) look_ahead_from(run, label_line);
    const LabelReach* r = &run.flow.reach[name];
    if (r->last_jump_at >= r->defined_at) return true;
    if (!run.flow.reach_cut_short) return false;
    if (r->defined_at == 0) return true;
    look_ahead_from(run, label_line);
    r = &run.flow.reach[name];
    return r->last_jump_at >= r->defined_at || run.flow.reach_cut_short;
}

}  // namespace tpx
