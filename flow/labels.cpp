// The label table (see labels.h).
//
// Relies on the register records (the first fifteen are the ones a snapshot
// keeps) and on reset_registers of the register model for labels that no
// recorded jump reaches.
#include "flow/labels.h"

#include <cstring>
#include <new>
#include <string>

#include "rules/run.h"
#include "registers/contents.h"
#include "registers/predicates.h"
#include "source/editing.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

RegisterRecord* general_records(Run& run) { return run.registers.record; }

void set_barriers(Run& run) {
    RegisterRecord* g = general_records(run);
    for (int i = 0; i < GENERAL_REGISTERS; ++i) g[i].flags |= REG_BARRIER;
}

uint16_t with_class_of(uint16_t kept, uint16_t state) {
    return static_cast<uint16_t>((kept & REG_CLASS_MASK) | (state & ~REG_CLASS_MASK));
}

RegisterSnapshot* take_snapshot(Run& run, const RegisterRecord& r) {
    auto* s = static_cast<RegisterSnapshot*>(allocate(run, sizeof(RegisterSnapshot)));
    s->flags = r.flags;
    s->content_length = r.content_length;
    std::memcpy(s->content_text, r.content_text, sizeof s->content_text);
    return s;
}

void forget_known_contents(Run& run) {
    RegisterRecord* g = general_records(run);
    for (int i = 0; i < GENERAL_REGISTERS; ++i)
        if (is_known(&g[i])) g[i].flags = static_cast<uint16_t>((g[i].flags & REG_CLASS_MASK) | REG_UNKNOWN);
}

LabelEntry* find_or_create(Run& run, const char* name) {
    LabelEntry* e = label_find(run, name);
    return e ? e : label_create(run, name);
}

}  // namespace







// Backward jump (the label is behind us): the registers get the barrier and
// the entry is marked, without snapshots.  A label already jumped to: its
// snapshots become the merge with what this jump carries.  A first jump:
// the snapshots are copies of the registers.
LabelEntry* note_jump(Run& run, const char* name) {
    LabelEntry* e = find_or_create(run, name);
    RegisterRecord* g = general_records(run);
    if (e->flags & LABEL_DEFINED) {
        set_barriers(run);
        e->flags |= LABEL_SNAPSHOT;
        return e;
    }
    if (e->flags & LABEL_SNAPSHOT) {
        for (int i = 0; i < GENERAL_REGISTERS; ++i) {
            RegisterSnapshot* s = e->snapshot[i];
            s->flags = with_class_of(s->flags, merged_state(g[i], *s));
        }
        return e;
    }
    for (int i = 0; i < GENERAL_REGISTERS; ++i) e->snapshot[i] = take_snapshot(run, g[i]);
    e->flags |= LABEL_SNAPSHOT;
    return e;
}

void note_dead_jump(Run& run, const char* name) {
    find_or_create(run, name)->flags |= LABEL_DEAD_REF;
}

// With recorded jumps: the registers take the snapshots (nothing falls
// through) or their merge with them, and the entry is done with.  Without:
// the label is marked as passed and the registers are reset, to unknown
// after a JMP (only a later backward jump can come here) and to undefined
// otherwise.  An entry marked by a backward jump has no snapshots to take
// (a label written twice); it is treated as a label without jumps.
//
// The recorded jumps are all the ways in only when no jump further down
// comes back to the label; at a loop head what the registers are known to
// hold is given up, since the jump back may bring anything:
//     MOV AX,1 / JZ L1 / ... / L1: / MOV AX,1 / ... / MOV AX,2 / JMP L1
// keeps the second MOV AX,1.
void define_label(Run& run, Line* line, const Opcode* previous) {
    const char* text = line->label;
    std::string name(text, std::strlen(text) - 1);
    LabelEntry* e = find_or_create(run, name.c_str());
    if (!has_snapshots(e)) {
        label_defined(run, e);
        if (is_opcode(previous, OP_JMP))
            reset_registers(run, REG_UNKNOWN, REG_UNKNOWN);
        else
            reset_registers(run, REG_UNDEFINED, REG_UNDEFINED);
        return;
    }
    RegisterRecord* g = general_records(run);
    for (int i = 0; i < GENERAL_REGISTERS; ++i) {
        const RegisterSnapshot& s = *e->snapshot[i];
        if (run.flow.code_unreachable == 1) {
            g[i].flags = s.flags;
            g[i].content_length = s.content_length;
            std::memcpy(g[i].content_text, s.content_text, sizeof g[i].content_text);
        } else {
            g[i].flags = with_class_of(g[i].flags, merged_state(g[i], s));
        }
    }
    if (jumped_to_later(run, line, name)) forget_known_contents(run);
    if (name[0] != '_') set_barriers(run);
    label_passed(run, name.c_str());
    label_drop_first(run);
}

bool carries_label(const Line* line, const char* name, int length) {
    const char* l = line->label;
    return std::strncmp(l, name, static_cast<size_t>(length)) == 0 && l[length] == ':' &&
           l[length + 1] == '\0';
}

//   L5: MOV AX,1   becomes   ;...--> L5:   followed by   MOV AX,1 ; {TPX}
void drop_label_line(Run& run, Line* line, const char* annotation) {
    if (line->mnemonic[0]) {
        std::string op1(line->operand1.text, line->operand1.length);
        std::string op2(line->operand2.text, line->operand2.length);
        if (line->operand3[0]) op2 = op2 + "," + line->operand3;
        insert_line(run, line, "", line->mnemonic, op1.c_str(), op2.c_str());
        line->operand1.length = 0;
        line->operand2.length = 0;
        line->operand3 = empty_text;
    }
    line->mnemonic = line->label;
    annotate(line, annotation);
}

}  // namespace tpx
