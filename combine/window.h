// What the combining and substitution rules ask of the lines around the
// current one: operand kinds, register families, liveness that follows a
// jump to its target, the source conflict test and the check that nothing
// the rules cannot see stands between two lines they join.
//
// Relies on the liveness search next_reader, the label table (find only)
// and the input pipeline's next_code_line.
#pragma once

#include <cstdint>
#include <string>

#include "rules/conventions.h"
#include "source/pipeline.h"

namespace tpx {

// ---- operands ---------------------------------------------------------------

inline bool is_register_operand(const Operand& d) { return d.reg != nullptr; }
inline bool is_memory_operand(const Operand& d) {
    return !d.reg && (d.flags & KIND_MASK) == KIND_MEMORY;
}
// A number or an address constant (OFFSET, SEG, "@").
inline bool is_immediate_operand(const Operand& d) {
    return !d.reg && (d.flags & OPND_CONST) && !(d.flags & OPND_NONE);
}
inline bool is_number_operand(const Operand& d) {
    return !d.reg && (d.flags & KIND_MASK) == KIND_NUMBER;
}
inline bool is_absent(const Operand& d) { return d.length == 0; }
inline std::string text_of(const Operand& d) { return std::string(d.text, d.length); }
inline bool operand_is(const Operand& d, const char* text) {
    return text_of(d) == text;
}

// ---- registers --------------------------------------------------------------

// The 16-bit register a register belongs to (AL: AX).
inline RegisterRecord* whole_of(Run& run, const RegisterRecord* r) {
    return r ? register_at(run, info_of(run, r).whole) : nullptr;
}
inline bool same_family(Run& run, const RegisterRecord* a, const RegisterRecord* b) {
    return a && b && whole_of(run, a) == whole_of(run, b);
}
// The operand flag that an address through r's family carries (OPND_BX for
// BL, BH and BX; OPND_ES for ES), 0 when r never stands in an address.
inline uint16_t family_address_bit(Run& run, const RegisterRecord* r) {
    return r ? info_of(run, whole_of(run, r)).address_bit : 0;
}
inline bool address_uses(Run& run, const Operand& d, const RegisterRecord* r) {
    uint16_t bit = family_address_bit(run, r);
    return bit && !d.reg && (d.flags & bit);
}
// A register whose family the mark words follow: AX to DX, SI, DI, ES and
// their halves (not SP, BP, DS, SS, CS).
inline bool has_family(Run& run, const RegisterRecord* r) {
    return r && info_of(run, r).reads_bit != 0;
}
inline uint16_t reads_bit(Run& run, const RegisterRecord* r) { return info_of(run, r).reads_bit; }
inline uint16_t writes_bit(Run& run, const RegisterRecord* r) {
    return static_cast<uint16_t>(reads_bit(run, r) << WRITES_SHIFT);
}
inline bool line_reads(Run& run, const Line* l, const RegisterRecord* r) {
    return has_family(run, r) && (l->marks & reads_bit(run, r));
}
inline bool line_writes(Run& run, const Line* l, const RegisterRecord* r) {
    return has_family(run, r) && (l->marks & writes_bit(run, r));
}
// The register is known: neither undefined nor unknown.
inline bool content_known(const RegisterRecord* r) { return is_known(r); }

// ---- lines ------------------------------------------------------------------

inline bool has_label(const Line* l) { return l && l->label[0] != '\0' && !is_dead(l); }
inline Line* lookahead_at(const Run& run, int i) { return run.lookahead[i - 1]; }

// A line with one of the opcodes.
inline bool is_mov(const Line* l) { return line_is(l, OP_MOV); }

// Nothing the rules cannot see stands strictly between `from` and `to`:
// no line without an opcode entry that holds an instruction (CBW, NOP,
// JNC ...), no code written by hand and no label.  The look-ahead lines
// skip such lines; a rule that joins lines across one would lose it.
bool plain_between(const Line* from, const Line* to);

// r's value is not needed after line x on any path.  The liveness search
// stops at a jump it cannot see past; a forward jump is then followed to
// its label, a little way down the function, and the value is dead there
// when no line from the label on needs it (and, for a conditional jump,
// when the fall-through path does not need it either).
bool dead_after(Run& run, RegisterRecord* r, Line* x);

// Only one byte of a word register is wanted after x: the other half h is
// neither read nor left to a return before it is written.
bool half_dead_after(Run& run, RegisterRecord* h, Line* x);

// How strictly the source conflict test judges a line.
//   aliased_stores: a store conflicts with a memory source only when its
//     operand may name that memory (or it writes memory no operand names).
//   any_store_or_jump: besides, every jump, call and return conflicts, and
//     so does every store for a memory source; for a form that moves the
//     source past one line it does not otherwise look into.
enum class SourceConflict { aliased_stores, any_store_or_jump };

// Line l changes the source operand src of the current line, or a register
// through which src is addressed.
bool conflicts_with_source(Run& run, const Line* l, const Operand& src,
                           SourceConflict test = SourceConflict::aliased_stores);

// Line l changes register g or a part of g's register.
bool changes_register(Run& run, const Line* l, RegisterRecord* g);

// The next live lines from after `from` up to (not including) `to` all pass
// the source conflict test; false when the walk does not reach `to`.
bool source_survives_until(Run& run, Line* from, Line* to, const Operand& src);

// The source text to write into an inserted line: an "@" operand in its
// OFFSET or SEG form, every other operand as it stands.
std::string source_text(Run& run, const Operand& src);

}  // namespace tpx
