// A run for the register tests: the shared run over a few code lines.
#pragma once

#include "support/code_run.h"

namespace tpx::regtest {

using RegisterRun = testsupport::CodeRun;

}  // namespace tpx::regtest
