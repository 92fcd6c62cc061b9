// tpx-prove: runs the optimizer on one file with every rewrite recorded,
// proves each with the solver and reports them.
//
//     tpx-prove IN.ASM [switch words] [--quiet] [--timeout=MS]
//
// Exit code 1 when a rewrite is refuted, 2 on a usage or input error,
// else 0.  A rewrite the solver gives up on is "unknown", never a pass.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tpx {
class ObligationRecorder;
}

namespace tpx::prove {

// `recorder` records the run (a test build passes one that makes a rewrite
// of its own); `environment` is what the optimizer reads its switch
// variables from.
int prove_command(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, ObligationRecorder& recorder,
                  std::ostream& out, std::ostream& err);

}  // namespace tpx::prove
