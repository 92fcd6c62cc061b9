// The opcode tables, built from the one opcode list (source/opcodes.def)
// and bound to their rule handlers.
//
// The tables live with the driver because their handlers come from every
// rule family; the source layer knows the entries only by their names and
// properties.  Each row's named property bits are checked here, at compile
// time, against the property word the list gives for it.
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

}  // namespace tpx
