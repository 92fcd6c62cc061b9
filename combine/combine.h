// Multi-line rewrites: the read-time rewrites of the input pipeline, the
// divide-by-constant rewrite of the main loop and the 80186 byte encoding.
#pragma once

#include "source/line.h"

namespace tpx {

struct Run;

// Read-time rewrites, each applied once to a line as a pipeline level
// first obtains it.
void constant_pair_merge(Run& run, Line* line);     // lowest level, MOV r,...
void index_constant_folding(Run& run, Line* line);  // second level
void push_pop_pairing_load(Run& run, Line* line);   // top level, MOV/LEA/LES
void push_pop_pairing_push(Run& run, Line* line);   // top level, PUSH
void store_postponement(Run& run, Line* line);      // top level

// Main-loop step for XOR and CWD: 1 when it dealt with the line.
int divide_rewrite(Run& run);

// Rewrites an 80186 instruction line as data bytes before it is written.
void encode_80186(Run& run, Line* line);

}  // namespace tpx
