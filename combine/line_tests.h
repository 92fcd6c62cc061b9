// Small tests on line records and register families that the read-time
// rewrites share: operand kinds, the whole register of a register, what a
// line reads and writes of a register family, and how far a look-ahead of
// these rewrites may read.
#pragma once

#include <cstdint>

#include "registers/predicates.h"
#include "rules/run.h"
#include "source/line.h"
#include "source/symbols.h"

namespace tpx {

// A look-ahead of a read-time rewrite reads at most this many lines: the
// lines it reads stay in memory until the main loop reaches them.
constexpr int READ_AHEAD_LIMIT = 256;

inline uint16_t kind_of(const Operand& d) { return d.flags & KIND_MASK; }
inline bool is_immediate(const Operand& d) { return !d.reg && kind_of(d) == KIND_NUMBER; }
inline bool is_memory(const Operand& d) { return !d.reg && kind_of(d) == KIND_MEMORY; }
inline bool is_address(const Operand& d) {
    return !d.reg && (kind_of(d) == KIND_ADDRCONST || kind_of(d) == KIND_REGADDR);
}

// AX for AH, AL and AX; BX, CX, DX likewise; every other register itself.
inline int whole_of(const Run& run, const RegisterRecord* r) {
    return register_table[index_of(run, r)].whole;
}
inline bool same_family(const Run& run, const RegisterRecord* a, const RegisterRecord* b) {
    return a && b && whole_of(run, a) == whole_of(run, b);
}
inline uint16_t reads_bit(const Run& run, const RegisterRecord* r) {
    return register_table[index_of(run, r)].reads_bit;
}
inline uint16_t writes_bit(const Run& run, const RegisterRecord* r) {
    return static_cast<uint16_t>(reads_bit(run, r) << WRITES_SHIFT);
}
inline uint16_t address_bit(const Run& run, const RegisterRecord* r) {
    return register_table[whole_of(run, r)].address_bit;
}
inline bool has_properties(const Line* l, uint16_t p) {
    return l->opcode && (l->opcode->properties & p);
}

}  // namespace tpx
