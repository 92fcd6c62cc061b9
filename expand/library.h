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

}  // namespace tpx
