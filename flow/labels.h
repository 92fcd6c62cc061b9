// The label table: per function, one entry per label name that a jump or a
// label line has named, with what is known about the paths that reach it.
// Every lookup moves the entry it finds to the front.
//
// Besides the table itself this holds what the jumps and label lines do to
// it: a jump records (or merges) the register contents it carries, a label
// line takes them back into the register records.
#pragma once

#include <cstdint>
#include <string>
#include <string>

#include "registers/registers.h"

namespace tpx {

struct Run;
struct Line;
struct Opcode;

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
    uint16_t flags;
    RegisterSnapshot* snapshot[GENERAL_REGISTERS];
    char* name() { return reinterpret_cast<char*>(this + 1); }
};

// The name a label line defines: its label without the colon (« L5:» names L5).
std::string label_name(const Line* line);

LabelEntry* label_find(Run& run, const char* name);
LabelEntry* label_create(Run& run, const char* name);
int label_drop_first(Run& run);
void label_clear(Run& run);

// The state bits that a register record r and a snapshot s merge into at a
// label (class bits are the caller's to keep).
uint16_t merged_state(const RegisterRecord& r, const RegisterSnapshot& s);

// A jump to the label is being passed: records the register contents that
// it carries.  Returns the label's entry.
LabelEntry* note_jump(Run& run, const char* name);
// A jump to the label stands in unreachable code.
void note_dead_jump(Run& run, const char* name);
// The label line is reached; `previous` is the opcode entry of the line
// before it.
void define_label(Run& run, Line* line, const Opcode* previous);
// 1 when a line below the label line, in the same function, may jump back
// to it (loop_heads.cpp).
bool jumped_to_later(Run& run, Line* label_line, const std::string& name);

// 1 when the line's label slot holds exactly the name followed by ":".
bool carries_label(const Line* line, const char* name, int length);
// A label line that is no longer needed becomes a comment that shows the
// label; an instruction written on the same line goes on as a line of its own.
void drop_label_line(Run& run, Line* line, const char* annotation);

}  // namespace tpx
