// Loop heads: labels that a jump further down the function goes back to.
//
// The contents that the recorded jumps carry to a label are all the paths
// into it only while no jump below the label returns to it.  Whether one
// does is found by one look over the rest of the function, from the first
// label line that asks to the next function entry (or the end of the
// input), kept until a label line asks that the look did not cover.  The
// look reads lines ahead through the input pipeline, as the other
// look-ahead walks do, but never more than LOOK_LIMIT of them: past that
// every label counts as a loop head.
#include <cstring>
#include <string>

#include "driver/run.h"
#include "flow/labels.h"
#include "source/pipeline.h"
#include "source/symbols.h"

namespace tpx {

namespace {

constexpr int64_t LOOK_LIMIT = 4096;

bool is_jump(const Opcode* op) {
    return is_opcode(op, OP_JMP) || (op && (op->properties & OPC_CONDJUMP));
}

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
    for (Line* l = from; l; l = next_code_line(run, l), ++at) {
        if (at == LOOK_LIMIT) {
            f.reach_cut_short = true;
            return;
        }
        if (is_dead(l)) continue;
        if (l != from && begins_function(run, l, before)) return;
        if (l->label[0]) note_definition(run, l, at);
        note_references(run, l, at);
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
bool jumped_to_later(Run& run, Line* label_line, const std::string& name) {
    if (!covers(run.flow, label_line, name)) look_ahead_from(run, label_line);
    if (run.flow.reach_cut_short) return true;
    const LabelReach& r = run.flow.reach[name];
    return r.last_jump_at >= r.defined_at;
}

}  // namespace tpx
