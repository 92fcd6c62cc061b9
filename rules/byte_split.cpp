// The byte split: a word operation with a constant that leaves one byte of
// its operand unchanged is done on the other byte alone.
//
//   ADD AX,768          ->  ADD AH,3
//   OR WORD _f_,512     ->  OR BYTE _f_[1],2
//   XOR CX,12           ->  XOR CL,12
//   AND WORD [BP-4],0FF00H  ->  AND BYTE [BP-4],0
//
// Relies on the byte form and displaced operand of the register contents
// and on the current-line context; the callers decide whether the flags
// allow it.
#include <cstring>

#include "rules/conventions.h"

namespace tpx {

namespace {

// A word memory operand, which has a byte form.
bool word_memory_op1(const Run& run) {
    return op1_is_memory(run) && !(run.op1_flags & OPND_BYTE);
}

// Low case: the low byte of v is neutral, so only op1's high byte changes.
//   ADD AX,512 -> ADD AH,2;  SUB WORD _n_,256 -> SUB BYTE _n_[1],1
bool split_low(Run& run, uint16_t v) {
    DecimalText high(high_byte(v));
    const char* mnemonic = run.current_line->mnemonic;
    if (has_halves(run.op1_reg)) {
        insert_after_current(run, mnemonic, high_half(run, run.op1_reg)->name, high.text);
        return true;
    }
    if (!word_memory_op1(run)) return false;
    const char* low = byte_form(run, run.op1_text);
    const char* upper = displace_operand(run, low, static_cast<int>(std::strlen(low)), 1, nullptr);
    insert_after_current(run, mnemonic, upper, high.text);
    return true;
}

// High case: the high byte of v is neutral, so only op1's low byte changes.
//   XOR CX,12 -> XOR CL,12;  AND CX,0FF0FH -> AND CL,15
bool split_high(Run& run, uint16_t v, const SplitRule& rule) {
    DecimalText low_value(low_byte(v));
    const char* second = rule.high_as_decimal ? low_value.text : run.op2_text;
    const char* mnemonic = run.current_line->mnemonic;
    if (has_halves(run.op1_reg)) {
        insert_after_current(run, mnemonic, low_half(run, run.op1_reg)->name, second);
        return true;
    }
    if (!word_memory_op1(run)) return false;
    insert_after_current(run, mnemonic, byte_form(run, run.op1_text), second);
    return true;
}

}  // namespace

int byte_split(Run& run, const SplitRule& rule) {
    if (!op2_is_number(run)) return 0;
    uint16_t v = op2_value(run);
    bool applied = false;
    bool low_tried = low_byte(v) == rule.neutral;
    if (low_tried) applied = split_low(run, v);
    if (!applied && rule.try_high && (!low_tried || rule.high_after_low) &&
        high_byte(v) == rule.neutral)
        applied = split_high(run, v, rule);
    if (!applied) return 0;
    return rewritten(run, ANN_SIZE, run.lines_improved);
}

}  // namespace tpx
