// The 256-slot symbol table: hash, probe sequence, insertion and lookup.
#include "source/symbols.h"

#include "source/model.h"
#include "source/register_table.h"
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

RegisterRecord* lookup_register(const SourceModel& run, const char* name) {
    const Symbol* s = symbol_lookup(run.symbols, name);
    return (s && s->kind == SymbolKind::Register) ? s->reg : nullptr;
}

const Opcode* lookup_opcode(const SourceModel& run, const char* name) {
    const Symbol* s = symbol_lookup(run.symbols, name);
    return (s && s->kind == SymbolKind::Opcode) ? s->opcode : nullptr;
}

const LibraryRow* lookup_library(const SourceModel& run, const char* name) {
    const Symbol* s = symbol_lookup(run.symbols, name);
    return (s && s->kind == SymbolKind::LibraryCall) ? s->library : nullptr;
}

}  // namespace tpx
