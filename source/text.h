// Text and number helpers on NUL-terminated text.
//
// Every rule reads numeric operands, compares mnemonics and names and builds
// new lines piece by piece with these few routines.  Values are 16-bit and
// wrap exactly as the assembler's arithmetic does.
#pragma once

#include <cstdint>

namespace tpx {

// Value of a numeric operand: decimal, or hexadecimal with a trailing "H";
// an optional leading "-".  Characters are not validated.
int16_t number_value(const char* text, int length);

// Writes `value` in decimal with its last digit at `last`, the others before
// it; returns the position of the first (most significant) digit.
char* decimal_into(uint16_t value, char* last);

// 1 when equal up to and including the NUL (at most 1000 characters).
// Inline: the rules compare mnemonics and names with it on every line.
inline int same_text(const char* a, const char* b) {
    for (int i = 0; i < 1000; ++i) {
        if (a[i] != b[i]) return 0;
        if (a[i] == '\0') return 1;
    }
    return 1;
}

// 1 when the first n characters agree, or both end together before n.
int same_prefix(const char* a, const char* b, int n);

// Copies the source without its NUL; returns the position past the copy.
char* append_text(char* destination, const char* source);

// First character that is not a space.
const char* skip_blanks(const char* text);
char* skip_blanks(char* text);

// Cuts trailing spaces from the first n characters; returns the new length.
int trim_length(char* text, int n);

}  // namespace tpx
