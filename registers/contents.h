// Register contents: how instructions change what the registers hold, the
// flags tracker, the operand text forms, the look-ahead tests, and the
// driver's redundant-line and memory-reference steps.
#pragma once

#include <cstdint>

#include "registers/registers.h"

namespace tpx {

struct RegisterModel;

// ---- contents -------------------------------------------------------------
int same_content(uint16_t flags_a, const char* text_a, uint16_t flags_b, const char* text_b);
int is_part(const RegisterRecord* a, const RegisterRecord* b);
void set_content(RegisterModel& run, RegisterRecord* r, const char* text, uint16_t flags);
void forget_register(RegisterModel& run, RegisterRecord* r);
void forget_overlaps(RegisterModel& run, RegisterRecord* r);
void note_operand_write(RegisterModel& run, const Operand* d);
void note_writes(RegisterModel& run, int byte_operation);
// Puts every register into a fixed state: a for AX/DX and their halves,
// o for the others (each REG_UNDEFINED or REG_UNKNOWN).
void reset_registers(RegisterModel& run, uint16_t a, uint16_t o);
void line_step(RegisterModel& run);
// A line of an instruction the opcode table does not list (CBW, LODSB,
// LOOP, ...): the registers it may write become unknown, the flags tracker
// forgets its setter.
void note_unlisted_instruction(RegisterModel& run, Line* line);
// A PUSH writes the stack word at [BP+offset]: every register that held
// that word (or memory addressed through BP and an index) is forgotten.
// Where the depth of the stack is not known, every content taken through
// BP is.
void forget_stack_word(RegisterModel& run, int depth_known, int offset);
// BP is loaded: nothing taken through it names the same memory any more.
void forget_frame(RegisterModel& run);
// What the register model keeps of a line that the main loop has dealt
// with (registers/stack.cpp): its stack effect (how far SP stands below BP,
// the word a push writes) and, at a label, the flags the code from there on
// reads before it sets them, for the jumps back to it.
void after_line(RegisterModel& run, Line* line);
void note_label_flags(RegisterModel& run, Line* line);
RegisterRecord* undefined_source(RegisterModel& run, const Operand* d);
void warn_undefined(RegisterModel& run, RegisterRecord* r);
void track_flags(RegisterModel& run);

// ---- operand text forms (valid until the next call of the same form) -----
const char* byte_form(RegisterModel& run, const char* text);
const char* displace_operand(RegisterModel& run, const char* text, int length, int16_t n,
                             const char* added);
const char* address_constant_form(RegisterModel& run, const char* text);
struct FarPointer {
    const char* offset_word;
    const char* segment_word;
};
FarPointer split_far_pointer(RegisterModel& run, const char* text, int length);

// ---- look-ahead tests -------------------------------------------------------
// The flags that lines after the given one may read before they are set
// again; flags_needed is 1 when there is any.
uint16_t flags_read(RegisterModel& run, Line* line);
int flags_needed(RegisterModel& run, Line* line);
Line* next_reader(RegisterModel& run, RegisterRecord* r, Line* line);
RegisterRecord* find_holder(RegisterModel& run, const char* text, uint16_t flags);

// ---- driver steps -----------------------------------------------------------
// Step 14: 1 when the current line changes nothing.
int is_redundant(RegisterModel& run);
// The same test for any line, its operand flags as they stand in its record
// (the jump rule asks it of the lines after a conditional jump).
int is_redundant(RegisterModel& run, Line* line);
// Step 15: 1 when the operand was replaced by a register.
int eliminate_memory_reference(RegisterModel& run, Operand* d, uint16_t read_test);

}  // namespace tpx
