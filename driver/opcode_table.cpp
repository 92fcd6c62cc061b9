// The opcode tables, built from the one opcode list (source/opcodes.def)
// and bound to their rule handlers, and the start-up fill of the symbol
// table in its fixed order.
//
// The tables live with the driver because their handlers come from every
// rule family; the source layer knows the entries only by their names and
// properties.  The fill enters rows of three subsystems: the register
// records, the opcode entries and the library-call rows.  Each row's named property bits are checked here, at compile
// time, against the property word the list gives for it.
#include "driver/driver.h"
#include "driver/run.h"
#include "expand/library.h"
#include "rules/handlers.h"
#include "source/symbols.h"

namespace tpx {

using namespace opcode_bits;

// clang-format off
constexpr Opcode integer_opcodes[INTEGER_OPCODE_COUNT] = {
#define INTEGER_OPCODE(id, name, properties, handler, word) {name, properties, handler},
#include "source/opcodes.def"
};

constexpr Opcode opcodes_186[OPCODE186_COUNT] = {
#define OPCODE_186(id, name, properties, handler, word) {name, properties, handler},
#include "source/opcodes.def"
};

constexpr Opcode opcodes_8087[OPCODE8087_COUNT] = {
#define OPCODE_8087(id, name, properties, handler, word) {name, properties, handler},
#include "source/opcodes.def"
};
// clang-format on

namespace {

constexpr bool same_name(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

template <int N>
constexpr bool names_unique(const Opcode (&table)[N]) {
    for (int i = 0; i < N; ++i)
        for (int j = i + 1; j < N; ++j)
            if (same_name(table[i].name, table[j].name)) return false;
    return true;
}

// Every row: the named bits give the documented word, and the enum position
// OP_<id> holds the row of that name.
#define CHECK_ROW(table, id, mnemonic, properties, word)                        \
    static_assert((properties) == (word), mnemonic ": property bits differ from " #word); \
    static_assert(same_name(table[OP_##id].name, mnemonic), mnemonic ": enum position");
#define INTEGER_OPCODE(id, name, properties, handler, word) \
    CHECK_ROW(integer_opcodes, id, name, properties, word)
#define OPCODE_186(id, name, properties, handler, word) \
    CHECK_ROW(opcodes_186, id, name, properties, word)
#define OPCODE_8087(id, name, properties, handler, word) \
    CHECK_ROW(opcodes_8087, id, name, properties, word)
#include "source/opcodes.def"
#undef CHECK_ROW

static_assert(INTEGER_OPCODE_COUNT == 53 && OPCODE186_COUNT == 3 && OPCODE8087_COUNT == 38);
static_assert(names_unique(integer_opcodes));
static_assert(names_unique(opcodes_186));
static_assert(names_unique(opcodes_8087));

}  // namespace

namespace {

template <int N>
void insert_opcodes(SymbolTable& table, const Opcode (&rows)[N]) {
    for (const Opcode& op : rows) {
        Symbol s;
        s.kind = SymbolKind::Opcode;
        s.name = op.name;
        s.opcode = &op;
        symbol_insert(table, s);
    }
}

template <int N>
void insert_library(SymbolTable& table, const LibraryRow (&rows)[N]) {
    for (const LibraryRow& row : rows) {
        Symbol s;
        s.kind = SymbolKind::LibraryCall;
        s.name = row.name;
        s.library = &row;
        symbol_insert(table, s);
    }
}

}  // namespace

void fill_symbol_table(Run& run) {
    for (RegisterRecord& r : run.registers.record) {
        Symbol s;
        s.kind = SymbolKind::Register;
        s.name = r.name;
        s.reg = &r;
        symbol_insert(run.symbols, s);
    }
    insert_opcodes(run.symbols, integer_opcodes);
    if (run.on(SW_1)) insert_opcodes(run.symbols, opcodes_186);
    if (run.on(SW_7)) {
        insert_opcodes(run.symbols, opcodes_8087);
        insert_library(run.symbols, fp_call_rows);
    }
    if (run.on(SW_E)) insert_library(run.symbols, inline_library_rows);
    if (run.on(SW_M)) insert_library(run.symbols, block_move_rows);
}

}  // namespace tpx
