// Register records and the fixed register table.
//
// The records are rows of the symbol table, as the opcode entries are: the
// parser finds a register operand through the table and reads its class
// bits and its row in the register table.  What the records hold is the
// register model's business (registers/).
//
// Twenty records, in the order AH AL AX SI DI CH CL CX BH BL BX DH DL DX ES
// SP BP DS SS CS; the first fifteen are the general registers.  Each record
// says what its register holds at the current line: a known content (an
// operand text), unknown, or undefined.  The records are entered into the
// symbol table under their names, so operand descriptors refer to them.
#pragma once

#include <cstdint>

#include "source/line.h"

namespace tpx {

constexpr uint16_t REG_UNDEFINED = 0x0200;
constexpr uint16_t REG_BARRIER   = 0x0400;
constexpr uint16_t REG_UNKNOWN   = 0x0800;
constexpr uint16_t REG_CLASS_MASK = 0x000F;

constexpr int REGISTER_COUNT = 20;
constexpr int GENERAL_REGISTERS = 15;
constexpr int CONTENT_CAPACITY = 121;

enum RegisterIndex : int {
    R_AH, R_AL, R_AX, R_SI, R_DI, R_CH, R_CL, R_CX, R_BH, R_BL, R_BX,
    R_DH, R_DL, R_DX, R_ES, R_SP, R_BP, R_DS, R_SS, R_CS, R_NONE = -1
};

struct RegisterRecord {
    const char* name;  // first field: the symbol table's key
    uint16_t flags;
    uint16_t content_length;
    char content_text[CONTENT_CAPACITY + 1];
    RegisterIndex index;  // its position in register order
};

// Fixed facts per register, indexed by register order.
struct RegisterInfo {
    const char* name;
    uint16_t class_bits;
    RegisterIndex whole;
    RegisterIndex high;  // halves of AX, BX, CX, DX
    RegisterIndex low;
    uint16_t register_bit;  // register-choosing rules
    uint16_t reads_bit;     // mark word; the writes bit is this << 7
    uint16_t address_bit;   // operand flag when used inside an address
};

// clang-format off
constexpr RegisterInfo register_table[REGISTER_COUNT] = {
    //name  class   whole  high    low     regbit  reads     address
    {"AH", 0x0009, R_AX, R_NONE, R_NONE, 0x0001, READS_AX, 0},
    {"AL", 0x0009, R_AX, R_NONE, R_NONE, 0x0002, READS_AX, 0},
    {"AX", 0x0001, R_AX, R_AH,   R_AL,   0x0004, READS_AX, 0},
    {"SI", 0x0002, R_SI, R_NONE, R_NONE, 0x0008, READS_SI, OPND_SI},
    {"DI", 0x0002, R_DI, R_NONE, R_NONE, 0x0010, READS_DI, OPND_DI},
    {"CH", 0x0008, R_CX, R_NONE, R_NONE, 0x0020, READS_CX, 0},
    {"CL", 0x0008, R_CX, R_NONE, R_NONE, 0x0040, READS_CX, 0},
    {"CX", 0x0000, R_CX, R_CH,   R_CL,   0x0080, READS_CX, 0},
    {"BH", 0x0008, R_BX, R_NONE, R_NONE, 0x0100, READS_BX, 0},
    {"BL", 0x0008, R_BX, R_NONE, R_NONE, 0x0200, READS_BX, 0},
    {"BX", 0x0002, R_BX, R_BH,   R_BL,   0x0400, READS_BX, OPND_BX},
    {"DH", 0x0009, R_DX, R_NONE, R_NONE, 0x0800, READS_DX, 0},
    {"DL", 0x0009, R_DX, R_NONE, R_NONE, 0x1000, READS_DX, 0},
    {"DX", 0x0001, R_DX, R_DH,   R_DL,   0x2000, READS_DX, 0},
    {"ES", 0x0004, R_ES, R_NONE, R_NONE, 0x4000, READS_ES, OPND_ES},
    {"SP", 0x0000, R_SP, R_NONE, R_NONE, 0,      0,        0},
    {"BP", 0x0000, R_BP, R_NONE, R_NONE, 0,      0,        OPND_BP},
    {"DS", 0x0004, R_DS, R_NONE, R_NONE, 0,      0,        0},
    {"SS", 0x0004, R_SS, R_NONE, R_NONE, 0,      0,        0},
    {"CS", 0x0004, R_CS, R_NONE, R_NONE, 0,      0,        0},
};
// clang-format on
static_assert(sizeof(register_table) / sizeof(register_table[0]) == REGISTER_COUNT);

// The register's position in register order; R_NONE for no register.
inline RegisterIndex register_index(const RegisterRecord* r) { return r ? r->index : R_NONE; }
// The fixed facts of a register.
inline const RegisterInfo& register_info(const RegisterRecord* r) { return register_table[r->index]; }

}  // namespace tpx
