// Control-flow steps not written yet.
#include "driver/run.h"
#include "flow/flow.h"
#include "rules/handlers.h"

namespace tpx {

int label_step(Run&) { return 0; }
int dead_code_step(Run&) { return 0; }
void clear_label_table(Run&) {}
void load_cleanup_list(Run&) {}
void release_cleanup_list(Run&) {}
void remove_redundant_code(Run&) {}

void collapse_jump_chains(Run& run, Stream& output) {
    Stream& code = run.stream(CODE_STREAM);
    stream_to_reading(run, code);
    stream_copy(run, code, output);
}

int rule_jump(Run&) { return 0; }
int rule_ret(Run&) { return 0; }

}  // namespace tpx
