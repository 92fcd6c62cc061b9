// Multi-line rewrites: the read-time rewrites of the input pipeline, the
// divide-by-constant rewrite of the main loop, and the combining steps the
// instruction rules try first (declared in rules/steps.h).
#pragma once

#include <cstdint>

#include "rules/steps.h"
#include "source/line.h"

namespace tpx {

struct Run;
struct RegisterRecord;

// Read-time rewrites, each applied once to a line as a pipeline level
// first obtains it.
void constant_pair_merge(Run& run, Line* line);     // lowest level, MOV r,...
void index_constant_folding(Run& run, Line* line);  // second level
void push_pop_pairing_load(Run& run, Line* line);   // top level, MOV/LEA/LES
void push_pop_pairing_push(Run& run, Line* line);   // top level, PUSH
void store_postponement(Run& run, Line* line);      // top level

// Main-loop step for XOR and CWD: 1 when it dealt with the line.
int divide_rewrite(Run& run);

// Multiplication of AX by a constant as shifts and additions.  u is a MUL
// or IMUL line, k the register that holds the constant n: u's operand, or
// AX when u's operand is the other factor.  1 when u was annotated and its
// replacement inserted after it, else 0.
int constant_multiply_reduction(Run& run, Line* u, RegisterRecord* k, uint16_t n);

// Eight single shifts of t (AX, BX, CX or DX) as byte moves: u, the line of
// the eighth shift, is replaced and the current line absorbed.  n is the
// count; 1 when rewritten, else 0.
int byte_shift_form(Run& run, Line* u, RegisterRecord* t, int n);

// The CL usable test: after line x, CL may be loaded with the count m (it
// is free, or holds m already).  cl_free is the part that holds for every m.
bool cl_usable(Run& run, int m, Line* x);
bool cl_free(Run& run, Line* x);

// Steps of the MOV combining; each gives 1 when it rewrote the current line.
int address_forms(Run& run);        // MOV r,address constant
int three_line_renaming(Run& run);  // after rules T and S

}  // namespace tpx
