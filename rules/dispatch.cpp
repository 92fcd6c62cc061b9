// The two handlers that many opcode rows share.
#include "rules/run.h"
#include "registers/contents.h"
#include "rules/handlers.h"

namespace tpx {

int rule_done(Run&) { return 1; }
int rule_general(Run&) { return 0; }

void general_update(Run& run) {
    RegisterRecord* r = undefined_source(run, run.current_op1);
    if (!r) r = undefined_source(run, run.current_op2);
    if (r) warn_undefined(run, r);
    track_flags(run);
    note_writes(run, ((run.op1_flags | run.op2_flags) & OPND_BYTE) ? 1 : 0);
}

}  // namespace tpx
