// Register contents: how instructions change what the registers hold, the
// flags tracker, and the driver's redundant-line and memory-reference steps.
#pragma once

#include <cstdint>

#include "registers/registers.h"

namespace tpx {

struct Run;

// Puts every register into a fixed state: a for AX/DX and their halves,
// o for the others (each REG_UNDEFINED or REG_UNKNOWN).
void reset_registers(Run& run, uint16_t a, uint16_t o);
void line_step(Run& run);
RegisterRecord* undefined_source(Run& run, const Operand* d);
void warn_undefined(Run& run, RegisterRecord* r);
void track_flags(Run& run);
void note_writes(Run& run, int byte_operation);

// Driver step 14: 1 when the current line changes nothing.
int is_redundant(Run& run);
// Driver step 15: 1 when the operand was replaced by a register.
int eliminate_memory_reference(Run& run, Operand* d, uint16_t read_test);

}  // namespace tpx
