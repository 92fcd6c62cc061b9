// The input pipeline: reading, routing and the four levels of read-time
// rewrites, and the walk to the next live line.
//
// Each level answers "the line after L": a line already linked after L is
// returned unchanged; at the end of the list the level gets a new line from
// the level below and applies its own rewrites to it, once.
#pragma once

#include "source/line.h"

namespace tpx {

struct Run;

enum Level { LEVEL_READ, LEVEL_FOLDED, LEVEL_EXPANDED, LEVEL_CODE };

Line* next_read_line(Run& run, Line* after);
Line* next_folded_line(Run& run, Line* after);
Line* next_expanded_line(Run& run, Line* after);
Line* next_code_line(Run& run, Line* after);
Line* next_line_via(Run& run, Line* after, Level level);

// The next line a rule may look at: null at a label, hand-written code or
// the end of the input.
Line* next_live_line_via(Run& run, Line* after, Level level);
Line* next_live_line(Run& run, Line* after);

// Builds a record from an input line (with the MOV "@", LEA and LES forms
// normalised) and counts it.
Line* make_record(Run& run, const char* text, int length);

}  // namespace tpx
