// Library-call and floating-point expansion steps.
#pragma once

#include <string>

#include "source/line.h"

namespace tpx {

struct Run;

// Read-time: a _CALL line as the lowest level reads it (switch 7).
void fp_call_expansion(Run& run, Line* line);
// Read-time: a _CALL line as the call level reads it.
void library_call_expansion(Run& run, Line* line);
// Every data line that is not a PUBLIC line is shown to this scan.
void fp_constant_scan(Run& run, const std::string& line);
// Main-loop step 12 (switch 7).
int fp_step(Run& run);

// Floating-point and segment steps of the integer rules; each gives 1 when
// it rewrote the current line, else 0.
int mov_steps(Run& run);         // MOV r,src, after the register substitution
int xor_zero_load(Run& run);     // XOR, after the register substitution
int cwd_integer_load(Run& run);  // CWD, first step

}  // namespace tpx
