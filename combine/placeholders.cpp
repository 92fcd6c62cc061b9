// Rewrites not written yet: each leaves its line alone and reports that it
// has not dealt with it.
#include "combine/combine.h"
#include "rules/run.h"
#include "rules/handlers.h"

namespace tpx {


}  // namespace tpx
