// What the jumps and label lines do to the label table (registers/labels.h):
// a jump records (or merges) the register contents it carries, a label line
// takes them back into the register records.
#pragma once

#include <cstdint>
#include <string>

#include "registers/labels.h"

namespace tpx {

struct Run;
struct Line;
struct Opcode;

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
