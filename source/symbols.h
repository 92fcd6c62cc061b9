// Symbol table and opcode tables.
//
// One 256-slot open-addressing table holds every name the optimizer knows:
// the register records, the opcode entries and the library-call rows.  A
// slot refers to a row; the table knows of a row only its name.  Rows are
// entered once at start-up, in a fixed order, and never removed.
#pragma once

#include <cstdint>

namespace tpx {

struct RegisterRecord;
struct LibraryRow;
struct Run;
struct SourceModel;

// A rule handler works on the run's current line; 1 when it dealt with the
// line completely, 0 when the general register update is still to come.
using RuleHandler = int (*)(Run&);

// ---- opcode property bits -------------------------------------------------
constexpr uint16_t OPC_EXCHANGE   = 0x0001;  // also writes its second operand
constexpr uint16_t OPC_WRITES1    = 0x0002;  // writes its first operand
constexpr uint16_t OPC_IMPL_AX    = 0x0004;  // writes AX without naming it
constexpr uint16_t OPC_IMPL_DX    = 0x0008;  // writes DX without naming it
constexpr uint16_t OPC_CARRY      = 0x0010;  // sets the flags, carry included
constexpr uint16_t OPC_FLAGS_LOST = 0x0020;  // leaves flags no rule uses
constexpr uint16_t OPC_READS2     = 0x0040;  // reads its second operand
constexpr uint16_t OPC_READS1     = 0x0080;  // reads its first operand, no write
constexpr uint16_t OPC_CONDJUMP   = 0x0100;  // conditional jump
constexpr uint16_t OPC_ZJUMP      = 0x0200;  // jumps on the zero flag alone
constexpr uint16_t OPC_SIGNED     = 0x0400;  // jumps on a signed comparison
constexpr uint16_t OPC_COMMUTE    = 0x0800;  // its operands may be swapped
constexpr uint16_t OPC_DEST1      = 0x1000;  // writes its first operand, no read
constexpr uint16_t OPC_FARITH     = 0x2000;  // 8087 arithmetic with a memory form
constexpr uint16_t OPC_RESULT     = 0x4000;  // computes a new value into operand 1
constexpr uint16_t OPC_ZFLAG      = 0x8000;  // sets zero and sign from its result

// The same bits under the short names the opcode list writes.
namespace opcode_bits {
constexpr uint16_t NONE = 0;
constexpr uint16_t EXCHANGE = OPC_EXCHANGE, WRITES1 = OPC_WRITES1, IMPL_AX = OPC_IMPL_AX,
                   IMPL_DX = OPC_IMPL_DX, CARRY = OPC_CARRY, FLAGS_LOST = OPC_FLAGS_LOST,
                   READS2 = OPC_READS2, READS1 = OPC_READS1, CONDJUMP = OPC_CONDJUMP,
                   ZJUMP = OPC_ZJUMP, SIGNED = OPC_SIGNED, COMMUTE = OPC_COMMUTE,
                   DEST1 = OPC_DEST1, FARITH = OPC_FARITH, RESULT = OPC_RESULT,
                   ZFLAG = OPC_ZFLAG;
}  // namespace opcode_bits

struct Opcode {
    const char* name;
    uint16_t properties;
    RuleHandler handler;
};

// Positions in the three tables (source/opcodes.def), OP_<id> for each row.
enum IntegerOpcode : int {
#define INTEGER_OPCODE(id, name, properties, handler, word) OP_##id,
#include "source/opcodes.def"
    INTEGER_OPCODE_COUNT
};
enum Opcode186 : int {
#define OPCODE_186(id, name, properties, handler, word) OP_##id,
#include "source/opcodes.def"
    OPCODE186_COUNT
};
enum Opcode8087 : int {
#define OPCODE_8087(id, name, properties, handler, word) OP_##id,
#include "source/opcodes.def"
    OPCODE8087_COUNT
};

// Defined with their rule handlers by the driver (driver/opcode_table.cpp).
extern const Opcode integer_opcodes[INTEGER_OPCODE_COUNT];
extern const Opcode opcodes_186[OPCODE186_COUNT];
extern const Opcode opcodes_8087[OPCODE8087_COUNT];

inline const Opcode* opcode_entry(IntegerOpcode op) { return &integer_opcodes[op]; }
inline bool is_opcode(const Opcode* entry, IntegerOpcode op) {
    return entry == &integer_opcodes[op];
}
// An entry of the 80186 table (ENTER, LEAVE, IMULI), which is loaded with
// switch 1 only: without it these mnemonics have no entry.
inline bool is_opcode_186(const Opcode* entry, Opcode186 op) {
    return entry == &opcodes_186[op];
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

// Beside the slots, an index by a hash of the whole name: it gives for
// every name in the table the slot that the probe sequence would find, so
// a lookup compares one or two names instead of walking the sequence.
constexpr int SYMBOL_INDEX_SLOTS = 2 * SYMBOL_SLOTS;

struct SymbolIndexEntry {
    uint64_t head = 0;    // the name's first eight characters, packed
    uint32_t length = 0;  // of the name
    int16_t slot = -1;    // in `slots`; -1 for an empty entry
};

struct SymbolTable {
    Symbol slots[SYMBOL_SLOTS];
    int rows = 0;
    SymbolIndexEntry index[SYMBOL_INDEX_SLOTS];
};

// Home slot of a name: (4*c0 + 2*c1 + c2 - 224) mod 256.
int symbol_hash(const char* name);

void symbol_insert(SymbolTable& table, const Symbol& row);
const Symbol* symbol_lookup(const SymbolTable& table, const char* name);

// Register record, opcode entry or library row under a name, or null.
RegisterRecord* lookup_register(const SourceModel& run, const char* name);
const Opcode* lookup_opcode(const SourceModel& run, const char* name);
const LibraryRow* lookup_library(const SourceModel& run, const char* name);

}  // namespace tpx
