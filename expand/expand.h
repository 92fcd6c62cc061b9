// Library-call and floating-point expansion steps (the steps the integer
// rules try first are declared in rules/steps.h).
#pragma once

#include <string>

#include "rules/steps.h"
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

}  // namespace tpx
