// The recurring tests and small actions of the instruction rules.
//
// Every rule reads the current-line context of the run: r is the register
// of the first operand, op1 and op2 the two operands, v the value of a
// numeric op2.  A register holds zero when its record carries OPND_ZERO.
// A register operand of the current line has its flags refreshed from the
// register record, so its kind bits describe the content; "op2 is a number"
// therefore always means a number that is not a register.
#pragma once

#include <cstdint>

#include "rules/run.h"
#include "registers/contents.h"
#include "registers/predicates.h"
#include "registers/registers.h"
#include "rules/handlers.h"
#include "source/editing.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

// ---- operands of the current line -------------------------------------------

inline bool op2_is_number(const Run& run) {
    return !run.op2_reg && has_kind(run.op2_flags, KIND_NUMBER);
}
inline bool op1_is_memory(const Run& run) {
    return !run.op1_reg && has_kind(run.op1_flags, KIND_MEMORY);
}
inline bool op2_is_memory(const Run& run) {
    return !run.op2_reg && has_kind(run.op2_flags, KIND_MEMORY);
}
inline bool same_register_operands(const Run& run) {
    return run.op1_reg && run.op1_reg == run.op2_reg;
}
inline bool byte_operation(const Run& run) {
    return ((run.op1_flags | run.op2_flags) & OPND_BYTE) != 0;
}

// v, the value of a numeric op2, and its two bytes.
inline uint16_t op2_value(const Run& run) {
    return static_cast<uint16_t>(number_value(run.op2_text, run.op2_length));
}
inline uint16_t high_byte(uint16_t v) { return static_cast<uint16_t>(v >> 8); }
inline uint16_t low_byte(uint16_t v) { return static_cast<uint16_t>(v & 0xFF); }

// ---- look-ahead lines -------------------------------------------------------

inline bool line_is(const Line* line, IntegerOpcode op) { return line && is_opcode(line->opcode, op); }
inline bool line_has(const Line* line, uint16_t property) {
    return line && line->opcode && (line->opcode->properties & property);
}
inline Line* lookahead1(const Run& run) { return run.lookahead[0]; }
inline bool is_current(const Run& run, IntegerOpcode op) {
    return is_opcode(run.current_opcode, op);
}

// A line with a label of its own is not replaced by the rules: annotating
// it would drop the label that jumps go to.
inline bool carries_label(const Run& run) { return run.current_line->label[0] != '\0'; }

// A later instruction reads the flags before anything changes them.
inline bool flags_are_needed(Run& run) { return flags_needed(run, run.current_line) != 0; }

// A later line may read DX, the high word of a multiply at `line`: the
// liveness search finds a reader (a line naming DX, a DIV, a call, a
// return, which hands DX back, or a jump or label where the search ends).
inline bool high_word_read(Run& run, Line* line) {
    return next_reader(run, register_at(run, R_DX), line) != nullptr;
}
// The flags that later lines read of those the current line sets.
inline uint16_t flags_read_later(Run& run) { return flags_read(run, run.current_line); }
// None of the given flags is read after the current line.
inline bool none_read(Run& run, uint16_t flags) { return (flags_read_later(run) & flags) == 0; }
// L1 is JZ or JNZ and no later line reads any other flag before the flags
// are set again: of the flags the current line sets, only the zero flag
// counts.
inline bool only_zero_flag_read(Run& run) {
    return line_has(lookahead1(run), OPC_ZJUMP) && none_read(run, FLAGS_ALL & ~FLAG_Z);
}

// ---- texts ----------------------------------------------------------------

// The unsigned decimal text of a 16-bit value.
struct DecimalText {
    char digits[6] = {};
    const char* text = digits;
    explicit DecimalText(uint16_t value) { text = decimal_into(value, digits + 4); }
    DecimalText(const DecimalText&) = delete;
    DecimalText& operator=(const DecimalText&) = delete;
};

// ---- editing ----------------------------------------------------------------

inline Line* insert_after_current(Run& run, const char* mnemonic, const char* op1,
                                  const char* op2) {
    return insert_line(run, run.current_line, empty_text, mnemonic, op1, op2);
}

// The current line is replaced by the lines inserted after it.
inline int rewritten(Run& run, const char* annotation, int64_t& counter) {
    annotate(run.current_line, annotation);
    ++counter;
    return 1;
}

// ---- register updates ---------------------------------------------------------

// The warning check: the first register through which operand 1, else
// operand 2, reads an undefined value.
inline void warning_check(Run& run) {
    RegisterRecord* r = undefined_source(run, run.current_op1);
    if (!r) r = undefined_source(run, run.current_op2);
    if (r) warn_undefined(run, r);
}

// The warning check on one operand alone.
inline void warning_check_operand(Run& run, const Operand* d) {
    if (RegisterRecord* r = undefined_source(run, d)) warn_undefined(run, r);
}

// Offers a comparison of r with an operand to the next line.  A text too
// long for the record is not recorded.
inline void record_comparison(Run& run, RegisterRecord* r, uint16_t flags, const char* text,
                              int length) {
    RegisterState& s = run.registers;
    if (length < 0 || length >= static_cast<int>(sizeof s.compare_text)) return;
    for (int i = 0; i < length; ++i) s.compare_text[i] = text[i];
    s.compare_text[length] = '\0';
    s.compare_length = static_cast<uint16_t>(length);
    s.compare_flags = flags;
    s.compare_register = r;
}

// After AND r,x or OR r,r: on the path where a JNZ does not jump, r is 0.
inline void record_zero_test(Run& run, RegisterRecord* r) {
    record_comparison(run, r, KIND_NUMBER | OPND_ZERO, "0", 1);
}

// ---- the byte split ---------------------------------------------------------

// M op1,v done on one byte of op1 when the other byte of v is the neutral
// byte n.  The low case (low byte of v is n) works on the high byte, the
// high case on the low byte.
struct SplitRule {
    uint16_t neutral;
    bool try_high;          // the high case may be tried
    bool high_after_low;    // ... also when the low case was tried and failed
    bool high_as_decimal;   // the high case writes v's low byte, not op2's text
};
constexpr SplitRule SPLIT_ADD_SUB{0, false, false, false};
constexpr SplitRule SPLIT_OR_XOR_TEST{0, true, false, false};
constexpr SplitRule SPLIT_AND{255, true, true, true};

// 1 when a case applied: the current line is annotated and replaced.
int byte_split(Run& run, const SplitRule& rule);

}  // namespace tpx
