// The library-call rows, in the order they are entered into the symbol table.
//
// Each variant lists the routine's own instructions as "MNEMONIC,operands"
// texts, the argument bytes the caller pushes (the in-line code takes them
// off with its POPs) and the size of the in-line code in bytes.  A variant
// without a list is not expanded in that model.  The floating-point rows
// take no arguments on the processor stack.
#include "expand/library.h"

#include "source/text.h"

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

// ---- the floating-point routines -----------------------------------------
// They work on the 8087 stack; SI (ES:SI in the big model) addresses the
// real loaded or stored, and _FTEMP carries integers, the control word and
// the status word.
constexpr const char* fadd[] = {"FADD"};
constexpr const char* fdec[] = {"FLD1", "FSUB"};
constexpr const char* fdiv[] = {"FDIV"};
constexpr const char* finc[] = {"FLD1", "FADD"};
constexpr const char* floadd[] = {"FLD,QWORD [SI]"};
constexpr const char* floadd_far[] = {"FLD,ES:QWORD [SI]"};
constexpr const char* floade[] = {"FLD,DWORD [SI]"};
constexpr const char* floade_far[] = {"FLD,ES:DWORD [SI]"};
constexpr const char* floadl[] = {"MOV,WORD _FTEMP,AX", "MOV,WORD _FTEMP[2],DX",
                                  "FILD,DWORD _FTEMP"};
constexpr const char* fmul[] = {"FMUL"};
constexpr const char* fneg[] = {"FCHS"};
constexpr const char* fstored[] = {"FSTP,QWORD [SI]"};
constexpr const char* fstored_far[] = {"FSTP,ES:QWORD [SI]"};
constexpr const char* fstoree[] = {"FSTP,DWORD [SI]"};
constexpr const char* fstoree_far[] = {"FSTP,ES:DWORD [SI]"};
// The top real to DX:AX, truncated: the rounding bits of the control word
// (12 in its high byte) are set around the store and cleared after it.
constexpr const char* fstorel[] = {"FSTCW,WORD _FTEMP[4]", "FWAIT",
                                   "OR,BYTE _FTEMP[5],12", "FLDCW,WORD _FTEMP[4]",
                                   "FISTP,DWORD _FTEMP",   "AND,BYTE _FTEMP[5],243",
                                   "FLDCW,WORD _FTEMP[4]", "MOV,AX,WORD _FTEMP",
                                   "MOV,DX,WORD _FTEMP[2]"};
constexpr const char* fsub[] = {"FSUB"};
constexpr const char* fxch[] = {"FXCH,ST(1)"};
constexpr const char* fclear[] = {"FSTP,ST(0)"};
// The condition codes reach the processor flags through the status word.
constexpr const char* fcmp[] = {"FCOMPP", "FSTSW,WORD _FTEMP", "PUSH,AX", "FWAIT",
                                "MOV,AH,BYTE _FTEMP[1]", "SAHF", "POP,AX"};
constexpr const char* fcmpkeep[] = {"FCOMP", "FSTSW,WORD _FTEMP", "PUSH,AX", "FWAIT",
                                    "MOV,AH,BYTE _FTEMP[1]", "SAHF", "POP,AX"};
constexpr const char* fis[] = {"FTST", "FSTSW,WORD _FTEMP", "PUSH,AX", "FSTP,ST(0)",
                               "MOV,AH,BYTE _FTEMP[1]", "SAHF", "POP,AX"};
// AX = 1 when the top real was zero: C3 rotated into bit 0.
constexpr const char* fnot[] = {"FTST", "FSTSW,WORD _FTEMP", "FSTP,ST(0)",
                                "MOV,AH,BYTE _FTEMP[1]", "ROL,AX,1", "ROL,AX,1", "AND,AX,1"};
// The top real as an argument on the processor stack.
constexpr const char* fpush[] = {"SUB,SP,8", "PUSH,BP", "MOV,BP,SP", "FSTP,QWORD [BP+2]",
                                 "POP,BP"};

}  // namespace

// clang-format off
//  name          small model                  big model
constexpr LibraryRow fp_call_rows[FP_CALL_ROWS] = {
    {"_FADD",     variant(fadd, 0, 3),         variant(fadd, 0, 3)},
    {"_FDEC",     variant(fdec, 0, 6),         variant(fdec, 0, 6)},
    {"_FDIV",     variant(fdiv, 0, 3),         variant(fdiv, 0, 3)},
    {"_FINC",     variant(finc, 0, 3),         variant(finc, 0, 3)},
    {"_FLOADD",   variant(floadd, 0, 3),       variant(floadd_far, 0, 4)},
    {"_FLOADE",   variant(floade, 0, 3),       variant(floade_far, 0, 4)},
    {"_FLOADL",   variant(floadl, 0, 12),      variant(floadl, 0, 12)},
    {"_FMUL",     variant(fmul, 0, 3),         variant(fmul, 0, 3)},
    {"_FNEG",     variant(fneg, 0, 3),         variant(fneg, 0, 3)},
    {"_FSTORED",  variant(fstored, 0, 3),      variant(fstored_far, 0, 4)},
    {"_FSTOREE",  variant(fstoree, 0, 3),      variant(fstoree_far, 0, 4)},
    {"_FSTOREL",  variant(fstorel, 0, 38),     variant(fstorel, 0, 38)},
    {"_FSUB",     variant(fsub, 0, 3),         variant(fsub, 0, 3)},
    {"_FXCH",     variant(fxch, 0, 3),         variant(fxch, 0, 3)},
    {"_FCLEAR",   variant(fclear, 0, 3),       variant(fclear, 0, 3)},
    {"_FCMP",     variant(fcmp, 0, 16),        variant(fcmp, 0, 16)},
    {"_FCMPKEEP", variant(fcmpkeep, 0, 16),    variant(fcmpkeep, 0, 16)},
    {"_FIS",      variant(fis, 0, 18),         variant(fis, 0, 18)},
    {"_FNOT",     variant(fnot, 0, 22),        variant(fnot, 0, 22)},
    {"_FPUSH",    variant(fpush, 0, 13),       variant(fpush, 0, 13)},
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

namespace {
// floor_ rounds toward minus infinity (4 in the control word's high byte),
// ceil_ toward plus infinity (8).
constexpr const char* floor_list[] = {"FSTCW,WORD _FTEMP", "FWAIT", "OR,BYTE _FTEMP[1],4",
                                      "FLDCW,WORD _FTEMP", "FRNDINT",
                                      "AND,BYTE _FTEMP[1],243", "FLDCW,WORD _FTEMP"};
constexpr const char* ceil_list[] = {"FSTCW,WORD _FTEMP", "FWAIT", "OR,BYTE _FTEMP[1],8",
                                     "FLDCW,WORD _FTEMP", "FRNDINT",
                                     "AND,BYTE _FTEMP[1],243", "FLDCW,WORD _FTEMP"};
constexpr const char* fabs_list[] = {"FABS"};
constexpr const char* sqrt_list[] = {"FSQRT"};
constexpr const char* log_list[] = {"FLDLN2", "FXCH", "FYL2X"};
constexpr const char* log10_list[] = {"FLDLG2", "FXCH", "FYL2X"};

template <int N>
constexpr MathFunctionRow math(const char* name, const char* const (&list)[N], int16_t size) {
    return MathFunctionRow{name, list, static_cast<uint8_t>(N), size};
}
}  // namespace

constexpr MathFunctionRow math_function_rows[MATH_FUNCTION_ROWS] = {
    math("floor_", floor_list, 29), math("ceil_", ceil_list, 29),
    math("fabs_", fabs_list, 3),    math("sqrt_", sqrt_list, 3),
    math("log_", log_list, 9),      math("log10_", log10_list, 9),
};
// clang-format on

const MathFunctionRow* math_function_row(const char* name) {
    for (const MathFunctionRow& row : math_function_rows)
        if (same_text(row.name, name)) return &row;
    return nullptr;
}

}  // namespace tpx
