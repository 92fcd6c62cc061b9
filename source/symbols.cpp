// The 256-slot symbol table: hash, probe sequence, insertion and lookup,
// and the start-up fill in its fixed order.
#include "source/symbols.h"

#include "driver/run.h"
#include "expand/library.h"
#include "registers/registers.h"
#include "source/text.h"

namespace tpx {

int symbol_hash(const char* name) {
    int c0 = static_cast<unsigned char>(name[0]);
    int c1 = c0 ? static_cast<unsigned char>(name[1]) : 0;
    int c2 = (c0 && c1) ? static_cast<unsigned char>(name[2]) : 0;
    int h = (4 * c0 + 2 * c1 + c2 - 224) % SYMBOL_SLOTS;
    return h < 0 ? h + SYMBOL_SLOTS : h;
}

namespace {
int probe_step(int h) { return (2 * h + 1) % SYMBOL_SLOTS; }
}  // namespace

void symbol_insert(SymbolTable& table, const Symbol& row) {
    int h = symbol_hash(row.name);
    int s = probe_step(h);
    int slot = h;
    do {
        if (table.slots[slot].kind == SymbolKind::None) {
            table.slots[slot] = row;
            ++table.rows;
            return;
        }
        slot = (slot + s) % SYMBOL_SLOTS;
    } while (slot != h);
}

const Symbol* symbol_lookup(const SymbolTable& table, const char* name) {
    int h = symbol_hash(name);
    int s = probe_step(h);
    int slot = h;
    do {
        const Symbol& entry = table.slots[slot];
        if (entry.kind == SymbolKind::None) return nullptr;
        if (same_text(entry.name, name)) return &entry;
        slot = (slot + s) % SYMBOL_SLOTS;
    } while (slot != h);
    return nullptr;
}

RegisterRecord* lookup_register(const Run& run, const char* name) {
    const Symbol* s = symbol_lookup(run.symbols, name);
    return (s && s->kind == SymbolKind::Register) ? s->reg : nullptr;
}

const Opcode* lookup_opcode(const Run& run, const char* name) {
    const Symbol* s = symbol_lookup(run.symbols, name);
    return (s && s->kind == SymbolKind::Opcode) ? s->opcode : nullptr;
}

const LibraryRow* lookup_library(const Run& run, const char* name) {
    const Symbol* s = symbol_lookup(run.symbols, name);
    return (s && s->kind == SymbolKind::LibraryCall) ? s->library : nullptr;
}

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
