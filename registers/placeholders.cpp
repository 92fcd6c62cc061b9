// Register tracking not written yet: nothing is known, nothing is replaced.
#include "driver/run.h"
#include "registers/contents.h"

namespace tpx {

void reset_registers(Run&, uint16_t, uint16_t) {}
void line_step(Run&) {}
RegisterRecord* undefined_source(Run&, const Operand*) { return nullptr; }
void warn_undefined(Run&, RegisterRecord*) {}
void track_flags(Run&) {}
void note_writes(Run&, int) {}
int is_redundant(Run&) { return 0; }
int eliminate_memory_reference(Run&, Operand*, uint16_t) { return 0; }

}  // namespace tpx
