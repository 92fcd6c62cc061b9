// The run as the driver starts it: the run object (rules/run.h) and the
// entry point that makes one run of the whole program.
#pragma once

#include "driver/options.h"
#include "rules/run.h"

namespace tpx {

class ObligationRecorder;

// Runs the whole program; returns the exit code.  A recorder, when given,
// records every rewrite of the run (tpx-prove).
int run_program(const RunSetup& setup, ObligationRecorder* recorder = nullptr);

}  // namespace tpx
