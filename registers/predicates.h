// The register-state vocabulary: what a register record says about its
// register, in named tests.  Every layer from the register model up (and
// the tests) asks these, instead of testing flag bits by hand.
//
// A record's flags hold its register's class bits (the low four, always
// those of the register table) and its state: undefined, unknown, or known
// with the operand flags of the content it holds.
#pragma once

#include <cstdint>

#include "registers/model.h"
#include "registers/registers.h"
#include "source/line.h"
#include "source/text.h"

namespace tpx {

// ---- state --------------------------------------------------------------

// The bits that make a state other than known.
constexpr uint16_t REG_STATE_BITS = REG_UNDEFINED | REG_UNKNOWN;

// A flags word of a record (or a snapshot of one) that says known.
inline bool known_state(uint16_t flags) { return (flags & REG_STATE_BITS) == 0; }

inline bool is_known(const RegisterRecord* r) { return r && known_state(r->flags); }
inline bool is_undefined(const RegisterRecord* r) { return r && (r->flags & REG_UNDEFINED); }
// Unknown and not undefined.
inline bool is_unknown(const RegisterRecord* r) {
    return r && (r->flags & REG_UNKNOWN) && !(r->flags & REG_UNDEFINED);
}

inline bool holds_zero(const RegisterRecord* r) { return r && (r->flags & OPND_ZERO); }

// A known register whose content is a number.
inline bool holds_number(const RegisterRecord* r) {
    return is_known(r) && has_kind(r->flags, KIND_NUMBER);
}

// The content of a register that holds a number, as a 16-bit value.
inline uint16_t content_value(const RegisterRecord* r) {
    return static_cast<uint16_t>(number_value(r->content_text, r->content_length));
}

// ---- class, by register order or by record --------------------------------

inline bool is_byte_register(int i) { return (register_table[i].class_bits & OPND_BYTE) != 0; }
inline bool is_byte_register(const RegisterRecord* r) { return r && is_byte_register(r->index); }

inline bool is_segment_register(int i) {
    return (register_table[i].class_bits & OPND_SEGREG) != 0;
}
inline bool is_segment_register(const RegisterRecord* r) {
    return r && is_segment_register(r->index);
}

// AX, BX, CX or DX: a word register with two halves.
inline bool has_halves(int i) { return register_table[i].high != R_NONE; }
inline bool has_halves(const RegisterRecord* r) { return r && has_halves(r->index); }

// ---- the run's records ------------------------------------------------------

// The record of the register at position i in register order.
inline RegisterRecord* record_at(RegisterModel& run, int i) { return &run.registers.record[i]; }
// The same, or null for R_NONE.
inline RegisterRecord* register_at(RegisterModel& run, int i) {
    return i == R_NONE ? nullptr : record_at(run, i);
}

inline RegisterIndex index_of(const RegisterModel&, const RegisterRecord* r) {
    return register_index(r);
}

inline const RegisterInfo& info_of(const RegisterModel&, const RegisterRecord* r) {
    return register_info(r);
}

inline RegisterRecord* high_half(RegisterModel& run, const RegisterRecord* r) {
    return register_at(run, register_info(r).high);
}

inline RegisterRecord* low_half(RegisterModel& run, const RegisterRecord* r) {
    return register_at(run, register_info(r).low);
}

}  // namespace tpx
