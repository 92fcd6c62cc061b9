// The library-call rows, in the order they are entered into the symbol table.
//
// Each variant lists the routine's own instructions as "MNEMONIC,operands"
// texts, the argument bytes the caller pushes (the in-line code takes them
// off with its POPs) and the size of the in-line code in bytes.  A variant
// without a list is not expanded in that model.  The floating-point rows
// are filled in by the floating-point expansion; until then they only claim
// their names.
#include "expand/library.h"

namespace tpx {

namespace {

constexpr LibraryVariant none{nullptr, 0, 0, 0};

template <int N>
constexpr LibraryVariant variant(const char* const (&list)[N], uint8_t bytes, int16_t size) {
    return LibraryVariant{list, static_cast<uint8_t>(N), bytes, size};
}

// ---- block moves -----------------------------------------------------------
// _MOVE_(dest, src, count): the pushes come last argument first, so the
// count is on top.
constexpr const char* move_small[] = {"POP,CX", "POP,SI", "POP,DI", "MOV,AX,DS",
                                      "MOV,ES,AX", "CLD", "REP,MOVSB"};
// Far pointers: the source segment goes to DS for the move and back after.
constexpr const char* move_big[] = {"POP,CX", "POP,SI",    "POP,DX",    "POP,DI",
                                    "POP,ES", "CLD",       "MOV,AX,DS", "MOV,DS,DX",
                                    "REP,MOVSB", "MOV,DS,AX"};

// ---- the in-line library ---------------------------------------------------
constexpr const char* setmem[] = {"POP,DI", "POP,CX", "MOV,AX,DS", "MOV,ES,AX",
                                  "POP,AX", "CLD",    "REP,STOSB"};
constexpr const char* showds[] = {"MOV,AX,DS"};
constexpr const char* showcs[] = {"MOV,AX,CS"};
constexpr const char* showsp[] = {"MOV,AX,SP"};
constexpr const char* inb[] = {"POP,DX", "IN,AL,DX", "XOR,AH,AH"};
constexpr const char* inw[] = {"POP,DX", "IN,AX,DX"};
constexpr const char* outb[] = {"POP,AX", "POP,DX", "OUT,DX,AL"};
constexpr const char* outw[] = {"POP,AX", "POP,DX", "OUT,DX,AX"};
constexpr const char* peek[] = {"POP,DI", "POP,ES", "MOV,AL,ES:BYTE [DI]", "XOR,AH,AH"};
constexpr const char* poke[] = {"POP,AX", "POP,DI", "POP,ES", "MOV,ES:BYTE [DI],AL"};
constexpr const char* lset[] = {"POP,DI", "POP,ES", "POP,AX", "POP,CX", "CLD", "REP,STOSB"};
constexpr const char* peekw[] = {"POP,DI", "POP,ES", "MOV,AX,ES:WORD [DI]"};
constexpr const char* peekd[] = {"POP,DI", "POP,ES", "MOV,AX,ES:WORD [DI]",
                                 "MOV,DX,ES:WORD [DI+2]"};
constexpr const char* pokew[] = {"POP,AX", "POP,DI", "POP,ES", "MOV,ES:WORD [DI],AX"};
constexpr const char* poked[] = {"POP,AX", "POP,DX", "POP,DI", "POP,ES",
                                 "MOV,ES:WORD [DI],AX", "MOV,ES:WORD [DI+2],DX"};
constexpr const char* rotl[] = {"POP,AX", "POP,CX", "ROL,AX,CL"};
constexpr const char* rotr[] = {"POP,AX", "POP,CX", "ROR,AX,CL"};

}  // namespace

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

//  name         small model                 big model
constexpr LibraryRow inline_library_rows[INLINE_LIBRARY_ROWS] = {
    {"_setmem_", variant(setmem, 6, 10),  LibraryVariant{nullptr, 0, 0, 10}},
    {"_showds_", variant(showds, 0, 2),   variant(showds, 0, 2)},
    {"_showcs_", variant(showcs, 0, 2),   variant(showcs, 0, 2)},
    {"_showsp_", variant(showsp, 0, 2),   none},
    {"_inb_",    variant(inb, 2, 4),      variant(inb, 2, 4)},
    {"_inw_",    variant(inw, 2, 3),      variant(inw, 2, 3)},
    {"_outb_",   variant(outb, 4, 3),     variant(outb, 4, 3)},
    {"_outw_",   variant(outw, 4, 3),     variant(outw, 4, 3)},
    {"_peek_",   variant(peek, 4, 7),     variant(peek, 4, 7)},
    {"_poke_",   variant(poke, 6, 6),     variant(poke, 6, 6)},
    {"_lset_",   variant(lset, 8, 7),     variant(lset, 8, 7)},
    {"_peekw_",  variant(peekw, 4, 5),    variant(peekw, 4, 5)},
    {"_peekd_",  variant(peekd, 4, 10),   variant(peekd, 4, 10)},
    {"_pokew_",  variant(pokew, 6, 6),    variant(pokew, 6, 6)},
    {"_poked_",  variant(poked, 8, 12),   variant(poked, 8, 12)},
    {"_rotl_",   variant(rotl, 4, 4),     variant(rotl, 4, 4)},
    {"_rotr_",   variant(rotr, 4, 4),     variant(rotr, 4, 4)},
};

constexpr LibraryRow block_move_rows[BLOCK_MOVE_ROWS] = {
    {"_MOVE_",  variant(move_small, 6, 10), variant(move_big, 10, 14)},
    {"_move_",  variant(move_small, 6, 10), variant(move_big, 10, 14)},
    {"_lmove_", variant(move_big, 10, 14),  none},
};
// clang-format on

}  // namespace tpx
