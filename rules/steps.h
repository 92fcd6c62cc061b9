// Steps of the other rule families that the integer rules try before their
// own rules.
//
// The integer rules (rules/) sit below combining and expansion: they call
// these steps through the declarations here, and combine/ and expand/
// define them.  Each gives 1 when it rewrote the current line (the rule then
// ends with 1), else 0.
#pragma once

namespace tpx {

struct Run;
struct RegisterRecord;
struct Line;

// ---- combining and substitution (combine/) ----
int register_substitution(Run& run);         // MOV, LEA, XOR, POP with a register r
int index_register_preservation(Run& run);   // ADD, first step
int mov_forms_186(Run& run);                 // MOV r,src (switch 1)
int mov_combining(Run& run);                 // MOV r,src, r neither BP nor SP
int address_forms(Run& run);                 // LEA r,src, after the substitution
int switch_table_displacement(Run& run);     // SUB, first step
int shift_run_compression(Run& run);         // shift rule, first step
int shift_run_merge(Run& run);               // shift rule, second step (switch 1)
int shl_shr_pair(Run& run);                  // shift rule, third step, SHL only

// Only one byte of a word register is wanted after line x: the half h is
// neither read nor handed to a return before it is written.
bool half_dead_after(Run& run, RegisterRecord* h, Line* x);

// Nothing the rules cannot see (a line without a table entry, code written
// by hand, a label) stands strictly between the two lines.
bool plain_between(const Line* from, const Line* to);

// The register choice for a new value of the current line's first operand
// register: a free register that may take the value (source text or null,
// source register or null), or null.
RegisterRecord* register_choice(Run& run, const char* source_text, RegisterRecord* source);

// ---- floating point and segments (expand/) ----
int mov_steps(Run& run);         // MOV r,src, after the register substitution
int xor_zero_load(Run& run);     // XOR, after the register substitution
int cwd_integer_load(Run& run);  // CWD, first step
int lea_steps(Run& run);         // LEA, first step

}  // namespace tpx
