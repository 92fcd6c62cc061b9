// Symbol table and opcode tables.
//
// One 256-slot open-addressing table holds every name the optimizer knows:
// the register records, the opcode entries and the library-call rows.  A
// slot refers to a row; the table knows of a row only its name.  Rows are
// entered once at start-up, in a fixed order, and never removed.
#pragma once

#include <cstdint>

#include "rules/handlers.h"

namespace tpx {

struct RegisterRecord;
struct LibraryRow;
struct Run;

// ---- opcode property bits -------------------------------------------------
constexpr uint16_t OPC_EXCHANGE   = 0x0001;
constexpr uint16_t OPC_WRITES1    = 0x0002;
constexpr uint16_t OPC_IMPL_AX    = 0x0004;
constexpr uint16_t OPC_IMPL_DX    = 0x0008;
constexpr uint16_t OPC_CARRY      = 0x0010;
constexpr uint16_t OPC_FLAGS_LOST = 0x0020;
constexpr uint16_t OPC_READS2     = 0x0040;
constexpr uint16_t OPC_READS1     = 0x0080;
constexpr uint16_t OPC_CONDJUMP   = 0x0100;
constexpr uint16_t OPC_ZJUMP      = 0x0200;
constexpr uint16_t OPC_SIGNED     = 0x0400;
constexpr uint16_t OPC_COMMUTE    = 0x0800;
constexpr uint16_t OPC_DEST1      = 0x1000;
constexpr uint16_t OPC_FARITH     = 0x2000;
constexpr uint16_t OPC_RESULT     = 0x4000;
constexpr uint16_t OPC_ZFLAG      = 0x8000;

struct Opcode {
    const char* name;
    uint16_t properties;
    RuleHandler handler;
};

// Positions in the integer table, for the entries the code names.
enum IntegerOpcode : int {
    OP_LINE, OP_MOV, OP_PUSH, OP_CMP, OP_ADD, OP_CALL, OP_JZ, OP_JNZ, OP_POP,
    OP_RET, OP_ADC, OP_TEST, OP_JMP, OP_OR, OP_AND, OP_XOR, OP_LEA, OP_INC,
    OP_SUB, OP_SHL, OP_IMUL, OP_MUL, OP_JAE, OP_DEC, OP_DIV, OP_IDIV, OP_CWD,
    OP_JA, OP_JB, OP_JBE, OP_JG, OP_JGE, OP_JL, OP_JLE, OP_IN, OP_NEG, OP_NOT,
    OP_OUT, OP_SAR, OP_SBB, OP_SHR, OP_XCHG, OP_CMC, OP_SAHF, OP_REP, OP_CLD,
    OP_MOVSB, OP_MOVSW, OP_STOSB, OP_STOSW, OP_LES, OP_ROL, OP_ROR,
    INTEGER_OPCODE_COUNT
};

enum Opcode186 : int { OP_ENTER, OP_LEAVE, OP_IMULI, OPCODE186_COUNT };

constexpr int OPCODE8087_COUNT = 38;

extern const Opcode integer_opcodes[INTEGER_OPCODE_COUNT];
extern const Opcode opcodes_186[OPCODE186_COUNT];
extern const Opcode opcodes_8087[OPCODE8087_COUNT];

inline const Opcode* opcode_entry(IntegerOpcode op) { return &integer_opcodes[op]; }
inline bool is_opcode(const Opcode* entry, IntegerOpcode op) {
    return entry == &integer_opcodes[op];
}
// JMP or a conditional jump.
inline bool is_jump(const Opcode* entry) {
    return is_opcode(entry, OP_JMP) || (entry && (entry->properties & OPC_CONDJUMP));
}

// ---- the symbol table -----------------------------------------------------
enum class SymbolKind : uint8_t { None, Register, Opcode, LibraryCall };

struct Symbol {
    SymbolKind kind = SymbolKind::None;
    const char* name = nullptr;
    RegisterRecord* reg = nullptr;
    const Opcode* opcode = nullptr;
    const LibraryRow* library = nullptr;
};

constexpr int SYMBOL_SLOTS = 256;

struct SymbolTable {
    Symbol slots[SYMBOL_SLOTS];
    int rows = 0;
};

// Home slot of a name: (4*c0 + 2*c1 + c2 - 224) mod 256.
int symbol_hash(const char* name);

void symbol_insert(SymbolTable& table, const Symbol& row);
const Symbol* symbol_lookup(const SymbolTable& table, const char* name);

// Register record, opcode entry or library row under a name, or null.
RegisterRecord* lookup_register(const Run& run, const char* name);
const Opcode* lookup_opcode(const Run& run, const char* name);
const LibraryRow* lookup_library(const Run& run, const char* name);

// Start-up step 9: fills the table in its order from the switches.
void fill_symbol_table(Run& run);

}  // namespace tpx
