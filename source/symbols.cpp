// The 256-slot symbol table: hash, probe sequence, insertion and lookup.
// Lookups go through an index by a hash of the whole name, which gives the
// slot the probe sequence finds (the table only grows at start-up).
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

// The slot of the name along its probe sequence, or null.
const Symbol* probe(const SymbolTable& table, const char* name) {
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

// A name as the index knows it: its first eight characters packed into a
// word, its length, and a hash of the two.
struct IndexKey {
    uint64_t head = 0;
    uint32_t length = 0;
    uint32_t hash = 0;
};

IndexKey index_key(const char* name) {
    IndexKey k;
    uint32_t n = 0;
    for (; name[n]; ++n)
        if (n < 8) k.head |= static_cast<uint64_t>(static_cast<unsigned char>(name[n])) << (8 * n);
    k.length = n;
    uint64_t mixed = (k.head ^ n) * 0x9E3779B97F4A7C15ull;
    k.hash = static_cast<uint32_t>(mixed >> 32);
    return k;
}

// The entry holds this name: the packed head and the length agree, and so
// does whatever follows the first eight characters.
bool holds(const SymbolTable& table, const SymbolIndexEntry& e, const IndexKey& k, const char* name) {
    return e.head == k.head && e.length == k.length &&
           (k.length <= 8 || same_text(table.slots[e.slot].name + 8, name + 8));
}

constexpr uint32_t INDEX_MASK = SYMBOL_INDEX_SLOTS - 1;
static_assert((SYMBOL_INDEX_SLOTS & INDEX_MASK) == 0 && SYMBOL_INDEX_SLOTS > SYMBOL_SLOTS);

// After an insertion: the name now answers with the slot the probe finds.
// A name already in the index keeps its slot (a second row of that name
// lies further along the same probe sequence).
void index_name(SymbolTable& table, const char* name) {
    const Symbol* found = probe(table, name);
    if (!found) return;
    IndexKey k = index_key(name);
    for (uint32_t i = k.hash & INDEX_MASK;; i = (i + 1) & INDEX_MASK) {
        SymbolIndexEntry& e = table.index[i];
        if (e.slot < 0) {
            e.head = k.head;
            e.length = k.length;
            e.slot = static_cast<int16_t>(found - table.slots);
            return;
        }
        if (holds(table, e, k, name)) return;
    }
}

}  // namespace

void symbol_insert(SymbolTable& table, const Symbol& row) {
    int h = symbol_hash(row.name);
    int s = probe_step(h);
    int slot = h;
    do {
        if (table.slots[slot].kind == SymbolKind::None) {
            table.slots[slot] = row;
            ++table.rows;
            index_name(table, row.name);
            return;
        }
        slot = (slot + s) % SYMBOL_SLOTS;
    } while (slot != h);
}

const Symbol* symbol_lookup(const SymbolTable& table, const char* name) {
    IndexKey k = index_key(name);
    for (uint32_t i = k.hash & INDEX_MASK;; i = (i + 1) & INDEX_MASK) {
        const SymbolIndexEntry& e = table.index[i];
        if (e.slot < 0) return nullptr;
        if (holds(table, e, k, name)) return &table.slots[e.slot];
    }
}

namespace {

constexpr bool capital(char c) { return c >= 'A' && c <= 'Z'; }

constexpr bool named_by_two_capitals() {
    for (const RegisterInfo& r : register_table)
        if (!capital(r.name[0]) || !capital(r.name[1]) || r.name[2] != '\0') return false;
    return true;
}
static_assert(named_by_two_capitals());

}  // namespace

RegisterRecord* lookup_register(const SourceModel& run, const char* name) {
    // Every register is named by two capitals: a text of another shape
    // (« 10», the « 6]» after « [BP-») needs no lookup.
    if (!capital(name[0]) || !capital(name[1]) || name[2] != '\0') return nullptr;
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
