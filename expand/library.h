// Library-call rows: run-time routines whose calls can be written in line.
//
// A row holds the routine's name and a variant per memory model; a variant
// is a list of instruction texts ("POP,CX", "MOV,AX,ES:WORD [DI]"), the
// argument bytes the caller pushes and the in-line code size.
#pragma once

#include <cstdint>

namespace tpx {

struct LibraryVariant {
    const char* const* replacement;  // null: not expanded in this model
    uint8_t replacement_count;
    uint8_t argument_bytes;
    int16_t code_size;
};

struct LibraryRow {
    const char* name;  // first field: the symbol table's key
    LibraryVariant small;
    LibraryVariant big;
};

constexpr int FP_CALL_ROWS = 20;
constexpr int INLINE_LIBRARY_ROWS = 17;
constexpr int BLOCK_MOVE_ROWS = 3;

extern const LibraryRow fp_call_rows[FP_CALL_ROWS];
extern const LibraryRow inline_library_rows[INLINE_LIBRARY_ROWS];
extern const LibraryRow block_move_rows[BLOCK_MOVE_ROWS];

// A mathematical function of one real (sqrt_ and the others): the 8087
// instructions that compute it on the top of the 8087 stack.  Their texts
// are inserted whole as the mnemonic field.
struct MathFunctionRow {
    const char* name;
    const char* const* replacement;
    uint8_t replacement_count;
    int16_t code_size;
};

constexpr int MATH_FUNCTION_ROWS = 6;
extern const MathFunctionRow math_function_rows[MATH_FUNCTION_ROWS];
// The row of a function name, or null.
const MathFunctionRow* math_function_row(const char* name);

struct Run;
struct Line;
// Inserts the variant's list after the call line, each text split at its
// first comma into mnemonic and operand field, each line after the one
// before; a POP among them marks the call as cleaned.  Adds 1 to
// lines_added for each line, and 1 more for an 8087 line when
// `count_8087_twice`.
void insert_replacement(Run& run, Line* call, const LibraryVariant* v, bool count_8087_twice);

}  // namespace tpx
