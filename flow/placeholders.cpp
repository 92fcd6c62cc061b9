// Control-flow steps not written yet: the stack clean-up by the called
// function and the two post-passes.
#include "driver/run.h"
#include "flow/flow.h"
#include "rules/handlers.h"

namespace tpx {

void load_cleanup_list(Run&) {}
void release_cleanup_list(Run&) {}
void cleanup_function_entry(Run&, const char*) {}
int call_site_cleanup(Run&) { return 0; }
void remove_redundant_code(Run&) {}

int rule_ret(Run&) { return 0; }

}  // namespace tpx
