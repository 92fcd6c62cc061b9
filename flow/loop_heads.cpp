// Loop heads: labels that a jump further down the function goes back to.
//
// The contents that the recorded jumps carry to a label are all the paths
// into it only while no jump below the label returns to it.  Whether one
// does is found by one look over the rest of the function, from the first
// label line that asks towards the next function entry (or the end of the
// input).  The look reads lines ahead through the input pipeline, as the
// other look-ahead walks do, but never more than LOOK_LIMIT lines past the
// label that asks: a label that no jump comes back to within that many
// lines of its own line counts as a loop head all the same.  A later label
// that the look has passed extends the same look to its own limit, so every
// line is read once by it, however many labels there are.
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
bool begins_function(Run& run, const Line* line, bool after_label_only) {
    if (line->label[0]) return is_push_bp(run, line) || is_opcode_186(line->opcode, OP_ENTER);
    return after_label_only && is_push_bp(run, line);
}

// Only a jump that stands after its label's line can make a loop, so a
// name that the look has not seen defined is not kept.
void note_reference(Run& run, const char* target, int64_t at) {
    if (!target[0]) return;
    auto it = run.flow.look.reach.find(target);
    if (it != run.flow.look.reach.end()) it->second.last_jump_at = at;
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
    std::string name(line->label, n - 1);
    LabelReach& r = run.flow.look.reach[name];
    if (r.defined_at >= 0) return;
    r.defined_at = at;
    r.defining_sequence = line->sequence;
    run.flow.look.defined.emplace_back(at, std::move(name));
}

// The labels before the one that asks have had their answer: the look
// forgets them, so that it holds only the labels of its window.
void forget_answered(LoopLook& look, int64_t asked_at) {
    while (!look.defined.empty() && look.defined.front().first < asked_at) {
        auto it = look.reach.find(look.defined.front().second);
        if (it != look.reach.end() && it->second.defined_at == look.defined.front().first)
            look.reach.erase(it);
        look.defined.pop_front();
    }
}

// Reads on from where the look stands, up to the line before position
// `until`, the end of the function or the end of the input.
void extend_look(Run& run, int64_t until) {
    LoopLook& look = run.flow.look;
    Reachability reach{look.dead, look.table};
    Line* l = look.last;
    while (!look.ended && look.at + 1 < until) {
        Line* next = next_code_line(run, l);
        if (!next) {
            look.ended = true;
            break;
        }
        l = next;
        ++look.at;
        ++look.lines;
        if (is_dead(l)) continue;
        if (begins_function(run, l, look.before_label_only)) {
            look.ended = true;
            break;
        }
        if (l->label[0]) note_definition(run, l, look.at);
        if (reach.keeps(l)) {
            note_references(run, l, look.at);
            reach.pass(l);
        }
        look.before_label_only = is_label_only(l);
    }
    look.last = l;
    look.dead = reach.dead;
    look.table = reach.table;
}

// A new look, from the label line that asks.
void look_ahead_from(Run& run, Line* from) {
    LoopLook& look = run.flow.look;
    look.reach.clear();
    look.defined.clear();
    look.last = from;
    look.at = 0;
    look.ended = false;
    look.before_label_only = false;
    Reachability reach;
    note_definition(run, from, 0);
    if (reach.keeps(from)) {
        note_references(run, from, 0);
        reach.pass(from);
    }
    look.before_label_only = is_label_only(from);
    look.dead = reach.dead;
    look.table = reach.table;
}

bool covers(const LoopLook& look, const Line* line, const std::string& name) {
    auto it = look.reach.find(name);
    return look.last && it != look.reach.end() && it->second.defined_at >= 0 &&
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
    if (!covers(run.flow.look, label_line, name)) look_ahead_from(run, label_line);
    int64_t defined_at = run.flow.look.reach[name].defined_at;
    forget_answered(run.flow.look, defined_at);
    extend_look(run, defined_at + LOOK_LIMIT);
    const LabelReach& r = run.flow.look.reach[name];
    if (r.last_jump_at >= r.defined_at) return true;
    // No jump back within the limit: a loop head unless the function ended.
    return !run.flow.look.ended;
}

}  // namespace tpx
