// Instruction rules not written yet: each leaves the line to the general
// register update.
#include "rules/run.h"
#include "rules/handlers.h"
#include "rules/steps.h"

namespace tpx {

int rule_lea(Run& run) {
    if (lea_steps(run)) return 1;
    NOT_BUILT("LEA rule");
    return 0;
}
int rule_les(Run&) {
    NOT_BUILT("LES rule");
    return 0;
}

}  // namespace tpx
