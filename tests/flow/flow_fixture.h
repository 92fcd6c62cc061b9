// A run for the control-flow tests: the shared run over a few code lines,
// with every register undefined at the start as at a function entry.
#pragma once

#include "registers/contents.h"
#include "support/code_run.h"

namespace tpx::flowtest {

class FlowRun : public testsupport::CodeRun {
public:
    explicit FlowRun(const std::string& code) : CodeRun(code) {
        reset_registers(run(), REG_UNDEFINED, REG_UNDEFINED);
    }
};

}  // namespace tpx::flowtest
