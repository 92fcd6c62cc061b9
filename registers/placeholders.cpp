// Register tracking not written yet: nothing is known, nothing is replaced.
#include "driver/run.h"
#include "registers/contents.h"

namespace tpx {

int same_content(uint16_t, const char*, uint16_t, const char*) { return 0; }
// With 0 here, write_of takes a byte write inside r's family as partial, even MOV AL,3 when r is
// AL itself, so the value stays live.
int is_part(const RegisterRecord*, const RegisterRecord*) { return 0; }
void set_content(Run&, RegisterRecord*, const char*, uint16_t) {}
void forget_register(Run&, RegisterRecord*) {}
void forget_overlaps(Run&, RegisterRecord*) {}
void note_operand_write(Run&, const Operand*) {}
void note_writes(Run&, int) {}
void reset_registers(Run&, uint16_t, uint16_t) {}
void line_step(Run&) {}
RegisterRecord* undefined_source(Run&, const Operand*) { return nullptr; }
void warn_undefined(Run&, RegisterRecord*) {}
void track_flags(Run&) {}
// Hands back the caller's own pointer, not a copy, so the result lasts only as long as the text
// passed in.
const char* byte_form(Run&, const char* text) { return text; }
const char* displace_operand(Run&, const char* text, int, int16_t, const char*) { return text; }
const char* address_constant_form(Run&, const char* text) { return text; }
FarPointer split_far_pointer(Run&, const char* text, int) { return {text, text}; }
// Nonzero means some flag may still be read, the cautious answer.
int flags_needed(Run&, Line*) { return 1; }
// Null would mean that no reader was found; returning the line asked about keeps the value wanted.
Line* next_reader(Run&, RegisterRecord*, Line* line) { return line; }
RegisterRecord* find_holder(Run&, const char*, uint16_t) { return nullptr; }
int is_redundant(Run&) { return 0; }
int is_redundant(Run&, Line*) { return 0; }
int eliminate_memory_reference(Run&, Operand*, uint16_t) { return 0; }

}  // namespace tpx
