// The label table: per function, one entry per label name that a jump or a
// label line has named, with the register contents that the paths into it
// carry.  Every lookup moves the entry it finds to the front.
//
// The table belongs to the register model: what a register holds at a
// label is the merge of what the jumps to it left, and the liveness walk
// reads the table at jump targets.  What jumps and label lines do to it is
// control flow (flow/labels.h).
#pragma once

#include <cstdint>
#include <string>

#include "registers/registers.h"

namespace tpx {

struct RegisterModel;
struct Line;

constexpr uint16_t LABEL_DEFINED = 1;   // the label line came before any jump to it
constexpr uint16_t LABEL_SNAPSHOT = 2;  // jumps seen first; snapshots hold their merge
constexpr uint16_t LABEL_DEAD_REF = 4;  // a jump to it stood in dead code
constexpr uint16_t LABEL_USED_BITS = LABEL_DEFINED | LABEL_SNAPSHOT | LABEL_DEAD_REF;

// A register's state as a jump to the label left it.
struct RegisterSnapshot {
    uint16_t flags;
    uint16_t content_length;
    char content_text[CONTENT_CAPACITY + 1];
};

struct LabelEntry {
    LabelEntry* next;
    LabelEntry* previous;
    uint16_t flags;
    // The flags that the code from the label line on reads before it sets
    // them (what a jump back to the label hands on), once that line has
    // been passed in this function.
    bool passed_flags_known;
    uint16_t passed_flags;
    RegisterSnapshot* snapshot[GENERAL_REGISTERS];
    char* name() { return reinterpret_cast<char*>(this + 1); }
};

// Jumps came first and left their register contents in the snapshots.
inline bool has_snapshots(const LabelEntry* e) {
    return (e->flags & LABEL_SNAPSHOT) && e->snapshot[0] != nullptr;
}

// The name a label line defines: its label without the colon (« L5:» names L5).
std::string label_name(const Line* line);

LabelEntry* label_find(RegisterModel& run, const char* name);
// The entry of that name, left where it stands in the list (null if none).
LabelEntry* label_peek(RegisterModel& run, const char* name);
LabelEntry* label_create(RegisterModel& run, const char* name);
int label_drop_first(RegisterModel& run);
// The entry's label line came before any jump to it (LABEL_DEFINED).  Of
// such entries only the latest DEFINED_LABELS_KEPT stay: a jump to an older
// one finds no entry, which the liveness search takes as a label still to
// come (the value may be needed there), so forgetting one only keeps more.
constexpr size_t DEFINED_LABELS_KEPT = 8192;
void label_defined(RegisterModel& run, LabelEntry* e);
// The label line has been passed and its entry is about to go.  A jump back
// to it later makes an entry whose snapshots no label line will take (but
// a second line of the same name, which the assembler refuses anyway); of
// such entries only the latest STALE_LABELS_KEPT stay.
constexpr size_t STALE_LABELS_KEPT = 8192;
void label_passed(RegisterModel& run, const char* name);
// Frees an entry's snapshots (it keeps its flags).
void label_release_snapshots(RegisterModel& run, LabelEntry* e);
void label_clear(RegisterModel& run);
// A new function: no label line of it has been passed yet.
void label_forget_passed_flags(RegisterModel& run);

// The state bits that a register record r and a snapshot s merge into at a
// label (class bits are the caller's to keep).
uint16_t merged_state(const RegisterRecord& r, const RegisterSnapshot& s);

}  // namespace tpx
