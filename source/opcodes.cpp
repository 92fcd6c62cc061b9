// The opcode tables: the integer instructions (always loaded), the 80186
// forms (switch 1) and the 8087 instructions (switch 7).
//
// Order matters: it is the order of insertion into the symbol table, and
// insertion order decides where colliding names land in the probe sequence.
#include <cstring>

#include "source/symbols.h"

namespace tpx {

// clang-format off
constexpr Opcode integer_opcodes[INTEGER_OPCODE_COUNT] = {
    // name     properties  handler
    {"LINE",   0x0000, rule_done},
    {"MOV",    0x5042, rule_mov},
    {"PUSH",   0x0080, rule_push},
    {"CMP",    0x00D0, rule_cmp},
    {"ADD",    0x4852, rule_add},
    {"_CALL",  0x0020, rule_call},
    {"JZ",     0x0300, rule_jump},
    {"JNZ",    0x0300, rule_jump},
    {"POP",    0x1002, rule_pop},
    {"_RET",   0x0000, rule_ret},
    {"ADC",    0x0852, rule_general},
    {"TEST",   0x88C0, rule_test},
    {"JMP",    0x0000, rule_jump},
    {"OR",     0xC842, rule_or},
    {"AND",    0xC842, rule_and},
    {"XOR",    0xC842, rule_xor},
    {"LEA",    0x1002, rule_lea},
    {"INC",    0xC002, rule_inc},
    {"SUB",    0x4052, rule_sub},
    {"SHL",    0xC002, rule_shift},
    {"IMUL",   0x00AC, rule_imul},
    {"MUL",    0x00AC, rule_mul},
    {"JAE",    0x0100, rule_jump},
    {"DEC",    0xC002, rule_dec},
    {"DIV",    0x00AC, rule_div},
    {"IDIV",   0x00AC, rule_div},
    {"CWD",    0x0008, rule_cwd},
    {"JA",     0x0100, rule_jump},
    {"JB",     0x0100, rule_jump},
    {"JBE",    0x0100, rule_jump},
    {"JG",     0x0500, rule_jump},
    {"JGE",    0x0500, rule_jump},
    {"JL",     0x0500, rule_jump},
    {"JLE",    0x0500, rule_jump},
    {"IN",     0x1002, rule_general},
    {"NEG",    0x4012, rule_general},
    {"NOT",    0x4002, rule_general},
    {"OUT",    0x0000, rule_done},
    {"SAR",    0xC002, rule_shift},
    {"SBB",    0x0052, rule_general},
    {"SHR",    0xC002, rule_shift},
    {"XCHG",   0x0803, rule_xchg},
    {"CMC",    0x0000, rule_done},
    {"SAHF",   0x0010, rule_sahf},
    {"REP",    0x0020, rule_rep},
    {"CLD",    0x0000, rule_cld},
    {"MOVSB",  0x0000, rule_movs},
    {"MOVSW",  0x0000, rule_movs},
    {"STOSB",  0x0000, rule_stos},
    {"STOSW",  0x0000, rule_stos},
    {"LES",    0x5002, rule_les},
    {"ROL",    0x4002, rule_shift},
    {"ROR",    0x4002, rule_shift},
};

// A lookup returns a pointer to one of these rows, and is_opcode_186 compares that address with
// the row at an enum position, so the order here must follow the enum. IMULI's 0x0062 is
// OPC_READS2 (0x40), OPC_FLAGS_LOST (0x20) and OPC_WRITES1 (0x02); ENTER and LEAVE carry no
// property bits.
constexpr Opcode opcodes_186[OPCODE186_COUNT] = {
    {"ENTER",  0x0000, rule_done},
    {"LEAVE",  0x0000, rule_done},
    {"IMULI",  0x0062, rule_general},
};

// OPC_FARITH (0x2000) stands on the four plain arithmetic rows only, not on FIADD, FISUB, FIMUL
// and FIDIV. OPC_WRITES1 (0x0002) marks the rows that store into their operand, FSTCW included
// although its handler is rule_done.
constexpr Opcode opcodes_8087[OPCODE8087_COUNT] = {
    {"FLD",     0x0000, rule_fld},
    {"FSTP",    0x0002, rule_fstp},
    {"FST",     0x0002, rule_fst},
    {"FADD",    0x2000, rule_done},
    {"FSUB",    0x2000, rule_done},
    {"FMUL",    0x2000, rule_done},
    {"FDIV",    0x2000, rule_done},
    {"FCHS",    0x0000, rule_done},
    {"FLDZ",    0x0000, rule_done},
    {"FLD1",    0x0000, rule_done},
    {"FWAIT",   0x0000, rule_done},
    {"FCOMPP",  0x0000, rule_done},
    {"FCOMP",   0x0000, rule_done},
    {"FCOM",    0x0000, rule_done},
    {"FICOMP",  0x0000, rule_done},
    {"FICOM",   0x0000, rule_done},
    {"FSTSW",   0x0002, rule_fstsw},
    {"FXCH",    0x0000, rule_done},
    {"FILD",    0x0000, rule_fild},
    {"FABS",    0x0000, rule_done},
    {"FISTP",   0x0002, rule_fistp},
    {"FIADD",   0x0000, rule_done},
    {"FISUB",   0x0000, rule_done},
    {"FIMUL",   0x0000, rule_done},
    {"FIDIV",   0x0000, rule_done},
    {"FTST",    0x0000, rule_done},
    {"FLDCW",   0x0000, rule_done},
    {"FSTCW",   0x0002, rule_done},
    {"FINIT",   0x0000, rule_done},
    {"FLDPI",   0x0000, rule_done},
    {"FLDL2T",  0x0000, rule_done},
    {"FLDL2E",  0x0000, rule_done},
    {"FLDLG2",  0x0000, rule_done},
    {"FLDLN2",  0x0000, rule_done},
    {"FRNDINT", 0x0000, rule_done},
    {"FSQRT",   0x0000, rule_done},
    {"FYL2X",   0x0000, rule_done},
    {"F2XM1",   0x0000, rule_done},
};
// clang-format on

namespace {

// Usable in a constant expression, which std::strcmp is not, so the static_asserts below can call
// it. Both names must be non-null and end in a NUL.
constexpr bool same_name(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a. For FST against FSTP it stops at
    // the fourth character, NUL against P, so a prefix does not count as equal.
    return *a == *b;
}

// N is deduced from the array, so each table is checked over its full declared size. A row left
// out would leave a null name at the end, and reading it here is no constant expression, so the
// build stops then too.
template <int N>
constexpr bool names_unique(const Opcode (&table)[N]) {
    // Starting j at i + 1 takes each pair once and never compares a row with itself.
    for (int i = 0; i < N; ++i)
        for (int j = i + 1; j < N; ++j)
            if (same_name(table[i].name, table[j].name)) return false;
    return true;
}

// The enum positions must match the rows.
static_assert(same_name(integer_opcodes[OP_LINE].name, "LINE"));
// Rules recognise an opcode by the address of its row, so a row shifted against the enum would
// make is_opcode answer for another instruction.
static_assert(same_name(integer_opcodes[OP_CALL].name, "_CALL"));
static_assert(same_name(integer_opcodes[OP_RET].name, "_RET"));
static_assert(same_name(integer_opcodes[OP_XCHG].name, "XCHG"));
static_assert(same_name(integer_opcodes[OP_REP].name, "REP"));
static_assert(same_name(integer_opcodes[OP_LES].name, "LES"));
// ROR is the last row, so a row added or dropped earlier in only one of the two lists shows up
// here.
static_assert(same_name(integer_opcodes[OP_ROR].name, "ROR"));
// Each enum counts from 0 again, so OP_IMULI is 2, valid in opcodes_186 only.
static_assert(same_name(opcodes_186[OP_IMULI].name, "IMULI"));
// With two rows of one name, symbol_insert would store both but lookups would keep returning the
// first, leaving the second row's properties and handler unreachable.
static_assert(names_unique(integer_opcodes));
static_assert(names_unique(opcodes_8087));

}  // namespace

}  // namespace tpx
