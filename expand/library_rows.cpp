// The library-call rows, in the order they are entered into the symbol table.
//
// The replacement lists are filled in with the in-line expansion; until then
// every variant is "not expanded", so the rows only claim their names.
#include "expand/library.h"

namespace tpx {

namespace {
constexpr LibraryVariant none{nullptr, 0, 0, 0};
}

// clang-format off
constexpr LibraryRow fp_call_rows[FP_CALL_ROWS] = {
    {"_FADD", none, none},    {"_FDEC", none, none},    {"_FDIV", none, none},
    {"_FINC", none, none},    {"_FLOADD", none, none},  {"_FLOADE", none, none},
    {"_FLOADL", none, none},  {"_FMUL", none, none},    {"_FNEG", none, none},
    {"_FSTORED", none, none}, {"_FSTOREE", none, none}, {"_FSTOREL", none, none},
    {"_FSUB", none, none},    {"_FXCH", none, none},    {"_FCLEAR", none, none},
    {"_FCMP", none, none},    {"_FCMPKEEP", none, none}, {"_FIS", none, none},
    {"_FNOT", none, none},    {"_FPUSH", none, none},
};

constexpr LibraryRow inline_library_rows[INLINE_LIBRARY_ROWS] = {
    {"_setmem_", none, none}, {"_showds_", none, none}, {"_showcs_", none, none},
    {"_showsp_", none, none}, {"_inb_", none, none},    {"_inw_", none, none},
    {"_outb_", none, none},   {"_outw_", none, none},   {"_peek_", none, none},
    {"_poke_", none, none},   {"_lset_", none, none},   {"_peekw_", none, none},
    {"_peekd_", none, none},  {"_pokew_", none, none},  {"_poked_", none, none},
    {"_rotl_", none, none},   {"_rotr_", none, none},
};

constexpr LibraryRow block_move_rows[BLOCK_MOVE_ROWS] = {
    {"_MOVE_", none, none}, {"_move_", none, none}, {"_lmove_", none, none},
};
// clang-format on

}  // namespace tpx
