// The run as the driver starts it: the run object (rules/run.h) and the
// entry point that makes one run of the whole program.
#pragma once

#include "driver/options.h"
#include "rules/run.h"

namespace tpx {

// Runs the whole program; returns the exit code.
int run_program(const RunSetup& setup);

}  // namespace tpx
