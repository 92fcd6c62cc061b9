// Text and number helpers (see text.h).
#include "source/text.h"

namespace tpx {

// Strips the sign, then lets the last character choose the base: "1FH" gives 1 * 16 + 15 = 31. An
// empty text or a lone "-" gives 0.
int16_t number_value(const char* text, int length) {
    bool negative = false;
    if (length > 0 && text[0] == '-') {
        negative = true;
        ++text;
        --length;
    }
    uint16_t value = 0;
    if (length > 0 && text[length - 1] == 'H') {
        for (int i = 0; i < length - 1; ++i) {
            char c = text[i];
            uint16_t digit = (c >= 'A') ? static_cast<uint16_t>(c - 'A' + 10)
                                        : static_cast<uint16_t>(c - '0');
            value = static_cast<uint16_t>((value << 4) + digit);
        }
    } else {
        for (int i = 0; i < length; ++i)
            value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(text[i] - '0'));
    }
    // Negating in unsigned arithmetic wraps instead of overflowing: "-1" becomes 0xFFFF, returned
    // as -1.
    if (negative) value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

// Fills backwards from `last` and adds no NUL. 65535 needs four writable characters before `last`.
char* decimal_into(uint16_t value, char* last) {
    char* p = last;
    for (;;) {
        *p = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
        // Tested after the digit is stored, so 0 still yields one "0".
        if (value == 0) return p;
        --p;
    }
}

int same_prefix(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return 0;
        // Stopping at a shared NUL keeps the loop from reading past both texts.
        if (a[i] == '\0') return 1;
    }
    return 1;
}

// The copy is left unterminated, so calls can be chained; the caller stores the final NUL.
char* append_text(char* destination, const char* source) {
    while (*source) *destination++ = *source++;
    return destination;
}

const char* skip_blanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

char* skip_blanks(char* text) {
    while (*text == ' ') ++text;
    return text;
}

int trim_length(char* text, int n) {
    if (n <= 0) return 0;
    while (n > 0 && text[n - 1] == ' ') --n;
    // With no trailing spaces this writes to text[n], one past the n characters, so the buffer
    // needs that extra place.
    text[n] = '\0';
    return n;
}

}  // namespace tpx
