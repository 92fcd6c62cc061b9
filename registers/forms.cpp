// Operand text forms: the byte form of a word memory operand, the operand
// a number of bytes further on, the OFFSET and SEG forms of an operand
// written with "@", and the two words of a far pointer.
//
// Each form is built in its own scratch text in the run's register state;
// a result stays valid until the next call of the same form.  Displacements
// are 16-bit signed values and wrap as the assembler's arithmetic does.
#include <cstring>
#include <string>

#include "registers/model.h"
#include "registers/contents.h"
#include "source/line.h"
#include "source/text.h"

namespace tpx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "ES:WORD [DI]": a two-letter segment prefix stands in front.
bool has_segment_prefix(const char* text) { return text[0] && text[1] && text[2] == ':'; }

int clamp_length(const char* text, int length) {
    int available = static_cast<int>(std::strlen(text));
    if (length < 0) return 0;
    return length < available ? length : available;
}

// The decimal text of v: "-" and the magnitude when v is negative, else the
// digits, with a "+" in front when `plus` is set.
void append_signed(std::string& out, int16_t v, bool plus) {
    uint16_t magnitude = static_cast<uint16_t>(v < 0 ? 0u - static_cast<uint16_t>(v) : v);
    if (v < 0)
        out += '-';
    else if (plus)
        out += '+';
    char digits[6] = {};
    out += decimal_into(magnitude, digits + 4);
}

// The text ends in "...m" (the "]" already taken off): m, with its sign,
// becomes m + n.  «[BP-6]» by 2 gives «[BP-4]», «_t_[4]» by 2 «_t_[6]».
void add_to_number(std::string& out, int16_t n) {
    size_t start = out.size();
    while (start > 0 && is_digit(out[start - 1])) --start;
    uint16_t m = 0;
    for (size_t i = start; i < out.size(); ++i)
        m = static_cast<uint16_t>(m * 10u + static_cast<uint16_t>(out[i] - '0'));
    if (start > 0 && (out[start - 1] == '+' || out[start - 1] == '-')) {
        if (out[start - 1] == '-') m = static_cast<uint16_t>(0u - m);
        --start;
    }
    int16_t w = static_cast<int16_t>(static_cast<uint16_t>(m + static_cast<uint16_t>(n)));
    bool after_bracket = start > 0 && out[start - 1] == '[';
    out.erase(start);
    append_signed(out, w, !after_bracket);
}

}  // namespace

// «WORD _x_» -> «BYTE _x_»; "ES:WORD [DI]" -> "ES:BYTE [DI]".
const char* byte_form(RegisterModel& run, const char* text) {
    std::string& out = run.registers.byte_text;
    out.clear();
    if (has_segment_prefix(text)) out.append(text, 3);
    out += "BYTE ";
    out += address_part(text);
    return out.c_str();
}

// The operand n bytes after the first `length` characters of text, or with
// the added text as a further term inside the brackets:
//   «WORD _x_» 2       -> «WORD _x_[2]»
//   «WORD [BX]» "SI"   -> «WORD [BX+SI]»
//   "ES:BYTE [DI]" 1   -> «ES:BYTE [DI+1]»
//   «WORD [BP-1]» 1    -> «WORD [BP+0]»
//   «WORD _t_[BX+4]» -6 -> «WORD _t_[BX-2]»
const char* displace_operand(RegisterModel& run, const char* text, int length, int16_t n,
                             const char* added) {
    std::string& out = run.registers.displaced_text;
    out.assign(text, static_cast<size_t>(clamp_length(text, length)));
    if (out.empty() || out.back() != ']') {
        out += '[';
        if (added)
            out += added;
        else
            append_signed(out, n, false);
        out += ']';
        return out.c_str();
    }
    out.pop_back();
    if (added) {
        out += '+';
        out += added;
    } else if (out.empty() || !is_digit(out.back())) {
        append_signed(out, n, true);
    } else {
        add_to_number(out, n);
    }
    out += ']';
    return out.c_str();
}

// «@DWORD _buf_» -> «OFFSET _buf_»; «@DWORD _buf_+2» -> «SEG _buf_».
const char* address_constant_form(RegisterModel& run, const char* text) {
    std::string& out = run.registers.constant_text;
    const char* p = address_part(text);
    size_t n = std::strlen(p);
    if (n >= 2 && p[n - 2] == '+' && p[n - 1] == '2')
        out.assign("SEG ").append(p, n - 2);
    else
        out.assign("OFFSET ").append(p, n);
    return out.c_str();
}

// The source of an LES, a doubleword, as its offset word and segment word:
//   «@DWORD _buf_»  -> «OFFSET _buf_», «SEG _buf_»
//   «ES:DWORD [BX]» -> «ES:WORD [BX]», «ES:WORD [BX+2]»
//   «DWORD _p_»     -> «WORD _p_», «WORD _p_[2]»
FarPointer split_far_pointer(RegisterModel& run, const char* text, int length) {
    RegisterState& s = run.registers;
    int n = clamp_length(text, length);
    if (text[0] == '@') {
        const char* name = text + (n > 7 ? 7 : n);
        size_t name_length = static_cast<size_t>(n > 7 ? n - 7 : 0);
        s.offset_word.assign("OFFSET ").append(name, name_length);
        s.segment_word.assign("SEG ").append(name, name_length);
        return {s.offset_word.c_str(), s.segment_word.c_str()};
    }
    if (has_segment_prefix(text))
        s.offset_word.assign(text, 3).append(text + (n > 4 ? 4 : n), static_cast<size_t>(n > 4 ? n - 4 : 0));
    else
        s.offset_word.assign(text + (n > 1 ? 1 : n), static_cast<size_t>(n > 1 ? n - 1 : 0));
    s.segment_word = displace_operand(run, s.offset_word.c_str(), n - 1, 2, nullptr);
    return {s.offset_word.c_str(), s.segment_word.c_str()};
}

}  // namespace tpx
