// 8086 semantics over bit-vectors: the operand reader and the instruction
// forms.
//
// Relies on the line texts being this program's own form: upper-case
// mnemonics and register names, operands separated by commas, memory
// operands written as an optional segment prefix, a size keyword and an
// address ("ES:WORD _x_[BX+2]", "BYTE [BP-4]"), numbers in decimal or in
// hex with an H suffix (read by the optimizer's own number_value).
//
// What the semantics decide, where the processors of the family differ or
// the manuals leave a result open:
//   - a flag the manual calls undefined gets a fresh value and is marked
//     undefined; an instruction that reads it (a Jcc, ADC, SBB, RCL, RCR,
//     CMC, LAHF) makes `ok` false;
//   - a divide error (divisor 0, quotient too large) makes `ok` false: the
//     program ends there, so nothing after it is observable;
//   - results that differ between the 8086 and its successors make `ok`
//     false too: a shift or rotate count of 32 or more (later processors
//     take it modulo 32) and an IDIV quotient of -128 or -32768 (the 8086
//     faults, later processors do not);
//   - PUSH SP and POP SP, PUSHF and POPF (the flags word holds IF, TF and
//     bits that differ between processors) are refused;
//   - a word at offset FFFF takes its second byte from offset 0 of the same
//     segment, as on the 8086;
//   - a REP prefix is unrolled when CX is a constant in the state (a
//     MOV CX,n earlier in the window), or up to the repeat limit the caller
//     sets (`ok` false for larger counts); otherwise it is refused.
#include "prove/semantics.h"

#include <cctype>
#include <optional>

#include "source/text.h"

namespace tpx::prove {
namespace {

using z3::expr;

// For the word registers the position found in this list is used directly as the index into
// State::reg, and the segment registers are counted on from ES. The order of these lists is
// therefore part of the encoding.
constexpr const char* reg16_names[8] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"};
constexpr const char* reg8_names[8] = {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"};
constexpr const char* seg_names[4] = {"ES", "CS", "SS", "DS"};
constexpr const char* flag_names[FLAG_COUNT] = {"CF", "PF", "AF", "ZF", "SF", "OF", "DF"};

// The longest REP loop that is unrolled.
constexpr uint64_t max_repeat = 64;

int find_name(const char* const* names, int count, const std::string& text) {
    for (int i = 0; i < count; ++i)
        if (text == names[i]) return i;
    return -1;
}

std::string trim(const std::string& t) {
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

bool starts_with(const std::string& t, const char* prefix) { return t.rfind(prefix, 0) == 0; }

bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '$' ||
           c == '@' || c == '.';
}
bool is_name_char(char c) { return is_name_start(c) || std::isdigit(static_cast<unsigned char>(c)); }

// A number as the assembler reads it: decimal, or hex with an H suffix and
// a leading digit, with an optional sign.  `value` is the full value (for
// range checks); the 16-bit value is number_value's.
bool parse_number(const std::string& text, long& value) {
    // The sign is split off first and the magnitude limited to FFFFH, so "-5" gives -5 and "65536"
    // is refused. The result keeps its sign, which read() needs to tell whether the number fits a
    // byte.
    std::string t = text;
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t = t.substr(1);
    }
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return false;
    long v = 0;
    if (t.back() == 'H') {
        // The loop stops before the H suffix. "1FH" gives 1, then 1 * 16 + 15 = 31; a letter
        // beyond F, or a lower-case one, makes the text no number.
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            char c = t[i];
            int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            v = v * 16 + digit;
            // Testing after each digit also keeps `v` small, so a long string of digits cannot
            // overflow it.
            if (v > 0xFFFF) return false;
        }
    } else {
        for (char c : t) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            v = v * 10 + (c - '0');
            if (v > 0xFFFF) return false;
        }
    }
    std::string signed_text = (negative ? "-" : "") + t;
    long low = static_cast<uint16_t>(number_value(signed_text.c_str(), static_cast<int>(signed_text.size())));
    value = negative ? -v : v;
    // number_value keeps the low 16 bits; they agree with the full value
    if ((static_cast<unsigned long>(value) & 0xFFFF) != static_cast<unsigned long>(low)) return false;
    return true;
}

enum class Kind { Reg8, Reg16, Seg, Imm, Mem, Pointer };

// One operand, read against the state the instruction starts from.
struct Opnd {
    // A z3::expr cannot exist without a context, so both expressions start as a 16-bit zero that
    // the operand reader replaces when the kind of operand needs them.
    explicit Opnd(z3::context& c) : value(c.bv_val(0, 16)), segment_value(c.bv_val(0, 16)) {}
    Kind kind = Kind::Imm;
    int reg = 0;          // State::reg index (the word register of a half)
    bool high = false;    // AH CH DH BH
    int size = 0;         // memory: 8, 16 or 32 bits, 0 when not written
    int segment = DS;     // memory: the segment register
    expr value;           // immediate value, memory offset or pointer offset
    expr segment_value;   // memory: the segment; pointer: its segment half
    bool literal = false; // a plain number
    bool address_constant = false;  // written with "@" (a word the assembler stores)
    long number = 0;

    // Zero means the operand does not fix a size: constants, and memory written without a size
    // keyword. Machine::width then takes the size from the other operand.
    int width() const {
        switch (kind) {
        case Kind::Reg8: return 8;
        case Kind::Reg16:
        case Kind::Seg: return 16;
        case Kind::Mem: return size;
        default: return 0;
        }
    }
    bool is_memory() const { return kind == Kind::Mem; }
    bool is_constant() const { return kind == Kind::Imm || kind == Kind::Pointer; }
};

// A line cut into its mnemonic and operands (an empty mnemonic: the line
// holds no instruction).
struct Instruction {
    std::string label;  // without its colon
    std::string mnemonic;
    std::vector<std::string> operands;
};

// Returns false only for a line it refuses. A blank line, a comment or a label alone returns true
// with an empty mnemonic, which Machine::run accepts as doing nothing.
bool split_line(const std::string& line, Instruction& ins, std::string& why) {
    std::string body = line;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\'' || body[i] == '"') {
            why = "a quoted constant in \"" + line + "\"";
            return false;
        }
        // The scan goes from the left and stops at the semicolon, so quotes inside a comment do
        // not cause a refusal, while a quoted semicolon has already been refused at its opening
        // quote.
        if (body[i] == ';') {
            body = body.substr(0, i);
            break;
        }
    }
    for (char& c : body)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    body = trim(body);
    if (body.empty()) return true;
    size_t blank = body.find(' ');
    std::string first = body.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : trim(body.substr(blank));
    if (!first.empty() && first.back() == ':') {  // a label: no effect on the machine
        ins.label = first.substr(0, first.size() - 1);
        blank = rest.find(' ');
        first = rest.substr(0, blank);
        rest = blank == std::string::npos ? "" : trim(rest.substr(blank));
    }
    // the texts of whole library routines join the mnemonic and the first
    // operand with a comma ("AND,BYTE _FTEMP[1],243")
    size_t joined = first.find(',');
    // For "AND,BYTE _FTEMP[1],243" the first word is "AND,BYTE". The part after its comma goes
    // back in front of the rest, giving the mnemonic AND and the operands "BYTE _FTEMP[1]" and
    // "243".
    if (joined != std::string::npos) {
        rest = trim(first.substr(joined + 1) + (rest.empty() ? "" : " " + rest));
        first = first.substr(0, joined);
    }
    ins.mnemonic = first;
    if (rest.empty()) return true;
    size_t start = 0;
    for (;;) {
        size_t comma = rest.find(',', start);
        ins.operands.push_back(trim(rest.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

expr bit(z3::context& c, const expr& condition) {
    return z3::ite(condition, c.bv_val(1, 1), c.bv_val(0, 1));
}
expr msb(const expr& v) {
    unsigned top = v.get_sort().bv_size() - 1;
    return v.extract(top, top);
}
// Zero-extends to `bits`, returning the value itself when it has that width already. `bits` must
// not be smaller than the present width, or the unsigned difference would wrap.
expr widen(const expr& v, unsigned bits) {
    unsigned have = v.get_sort().bv_size();
    return have == bits ? v : z3::zext(v, bits - have);
}

// One instruction applied to a state.
class Machine {
public:
    // `guard`, when given: the condition under which the line runs at all
    // (its stores are made conditional on it).
    Machine(Semantics& sem, State& state, const z3::expr* guard = nullptr)
        : sem_(sem), c_(sem.context()), s_(state) {
        if (guard) guard_ = *guard;
    }

    std::string run(const Instruction& ins);
    expr branch(const Instruction& ins);
    std::optional<Opnd> operand(const std::string& text);
    expr read(const Opnd& o, int bits);

    std::string reason;

private:
    Semantics& sem_;
    z3::context& c_;
    State& s_;
    // Whether the line (or the REP iteration) runs at all: its stores are
    // made conditional on it, so that memory stays one chain of stores.
    std::optional<expr> guard_;

    // Keeps the first reason, so a later failure caused by the same trouble does not hide it.
    // Returning false lets callers write `return fail(...)`, or use a comma to return a
    // placeholder expression, which must not be used once `reason` is set.
    bool fail(const std::string& why) {
        if (reason.empty()) reason = why;
        return false;
    }

    // ---- operands --------------------------------------------------------
    bool address(const std::string& text, Opnd& o, bool registers_allowed);
    bool write(const Opnd& o, int bits, const expr& v);
    int width(const Opnd& a, const Opnd& b);

    // ---- memory ----------------------------------------------------------
    expr load(const expr& seg, const expr& off, int bits);
    void store(const expr& seg, const expr& off, int bits, const expr& v);

    // ---- flags -----------------------------------------------------------
    void set(Flag f, const expr& v) {
        s_.flag[f] = v;
        s_.flag_defined[f] = c_.bool_val(true);
    }
    // Each call makes a new constant, so undefined results of two instructions are not assumed
    // equal, even when the instructions are the same.
    void undefine(Flag f) {
        s_.flag[f] = sem_.fresh(flag_names[f], 1);
        s_.flag_defined[f] = c_.bool_val(false);
    }
    // Reading is what makes an undefined flag matter: it adds the flag's definedness to `ok`. Code
    // that merely saves and restores a flag, as INC does with CF, must go to the state directly
    // instead.
    expr read_flag(Flag f) {
        s_.ok = s_.ok && s_.flag_defined[f];
        return s_.flag[f];
    }
    void result_flags(const expr& r);

    // ---- instruction groups ----------------------------------------------
    bool needs(const Instruction& ins, size_t count);
    bool mov(const Opnd& d, const Opnd& s);
    bool arithmetic(const std::string& m, const Opnd& d, const Opnd& s);
    expr add(const expr& a, const expr& b, const expr& carry);
    expr sub(const expr& a, const expr& b, const expr& borrow);
    expr logic(const std::string& m, const expr& a, const expr& b);
    bool unary(const std::string& m, const Opnd& d);
    bool shift(const std::string& m, const Opnd& d, const Opnd& count);
    bool multiply(bool is_signed, const Opnd& src);
    bool multiply3(const Opnd& d, const Opnd& src, const Opnd& factor);
    bool divide(bool is_signed, const Opnd& src);
    bool exchange(const Opnd& a, const Opnd& b);
    bool load_pointer(int segment, const Opnd& d, const Opnd& src);
    bool push(const Opnd& o);
    bool pop(const Opnd& o);
    void push_word(const expr& v);
    expr pop_word();
    bool enter(const Opnd& size, const Opnd& level);
    bool string_op(const std::string& m);
    bool repeat(const std::string& prefix, const std::vector<std::string>& operands);
};

// ---- operands ------------------------------------------------------------

// The offset an address expression stands for: data names, numbers and,
// inside brackets, one base (BX, BP) and one index (SI, DI) register.
// Sets the default segment (SS when BP is the base).
bool Machine::address(const std::string& text, Opnd& o, bool registers_allowed) {
    // A small left-to-right parser. `expect_term` says whether a name or number must come next,
    // and `sign` applies to that term. Constants go into `offset` as they are met, and registers
    // are added at the end, so "_x_[BX+2]" becomes _x_ + 2 + BX, modulo 65536.
    expr offset = c_.bv_val(0, 16);
    int base = -1;
    int index = -1;
    bool any = false;
    bool expect_term = true;
    bool inside = false;
    int sign = 1;
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == ' ') {
            ++i;
            continue;
        }
        if (ch == '[') {
            if (inside || !registers_allowed) return fail("cannot read the address \"" + text + "\"");
            inside = true;
            // A bracket directly after a term counts as a plus, so "_x_[BX]" and "[BX][SI]" are
            // sums. After an operator the pending sign is kept for the first term inside.
            if (!expect_term) sign = 1;
            expect_term = true;
            ++i;
            continue;
        }
        if (ch == ']') {
            if (!inside || expect_term) return fail("cannot read the address \"" + text + "\"");
            inside = false;
            ++i;
            continue;
        }
        if (ch == '+' || ch == '-') {
            // Signs in front of a term combine: in "[BX+-2]" the plus starts a new term and the
            // minus flips its sign, which gives BX - 2.
            if (expect_term) {
                if (ch == '-') sign = -sign;
            } else {
                sign = ch == '-' ? -1 : 1;
                expect_term = true;
            }
            ++i;
            continue;
        }
        if (!expect_term) return fail("cannot read the address \"" + text + "\"");
        size_t j = i;
        while (j < text.size() && is_name_char(text[j])) ++j;
        if (j == i) return fail("cannot read the address \"" + text + "\"");
        std::string word = text.substr(i, j - i);
        long number = 0;
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            if (!parse_number(word, number)) return fail("cannot read the number \"" + word + "\"");
            expr v = c_.bv_val(static_cast<uint64_t>(number) & 0xFFFF, 16);
            offset = sign > 0 ? offset + v : offset - v;
        } else if (int r = find_name(reg16_names, 8, word); r >= 0) {
            // Registers count only inside brackets and only with a plus, since the processor can
            // add a base or index but not subtract it.
            if (!inside || sign < 0) return fail("cannot read the address \"" + text + "\"");
            if (r == BX || r == BP) {
                if (base >= 0) return fail("two base registers in \"" + text + "\"");
                base = r;
            } else if (r == SI || r == DI) {
                if (index >= 0) return fail("two index registers in \"" + text + "\"");
                index = r;
            } else {
                return fail(word + " cannot address memory");
            }
        } else if (find_name(reg8_names, 8, word) >= 0 || find_name(seg_names, 4, word) >= 0 ||
                   word == "PTR" || word == "OFFSET" || word == "SEG" || word == "BYTE" ||
                   word == "WORD" || word == "DWORD") {
            return fail("cannot read the address \"" + text + "\"");
        } else {
            // What is neither number, register nor keyword is taken as a data name, whose offset
            // is an unknown 16-bit value. A misspelt keyword would therefore be encoded as a name
            // and not refused here.
            expr v = sem_.symbol(word);
            offset = sign > 0 ? offset + v : offset - v;
        }
        any = true;
        expect_term = false;
        sign = 1;
        i = j;
    }
    // Catches texts that stop too early: an empty one, one that ends in an operator such as
    // "_x_+", or one with a bracket left open.
    if (!any || expect_term || inside) return fail("cannot read the address \"" + text + "\"");
    if (!registers_allowed && (base >= 0 || index >= 0))
        return fail("registers in the constant \"" + text + "\"");
    if (base >= 0) offset = offset + s_.reg[base];
    if (index >= 0) offset = offset + s_.reg[index];
    o.value = offset;
    // Only the base decides the default segment, so "[BP+SI]" uses SS and "[SI]" uses DS. A
    // written prefix replaces this afterwards in operand().
    o.segment = base == BP ? SS : DS;
    return true;
}

std::optional<Opnd> Machine::operand(const std::string& raw) {
    std::string t = trim(raw);
    Opnd o(c_);
    if (t.empty()) {
        fail("an empty operand");
        return std::nullopt;
    }
    if (int r = find_name(reg16_names, 8, t); r >= 0) {
        o.kind = Kind::Reg16;
        o.reg = r;
        return o;
    }
    if (int r = find_name(reg8_names, 8, t); r >= 0) {
        o.kind = Kind::Reg8;
        // The list holds the four low halves, then the four high ones, in the same register order.
        // AH is entry 4, so 4 & 3 = 0 selects AX and `high` is set; BL is entry 3 and gives the
        // low half of BX.
        o.reg = r & 3;
        o.high = r >= 4;
        return o;
    }
    if (int r = find_name(seg_names, 4, t); r >= 0) {
        o.kind = Kind::Seg;
        o.reg = ES + r;
        return o;
    }
    if (starts_with(t, "OFFSET ")) {
        // The address parser is used with brackets and registers forbidden, since the offset must
        // be a constant the assembler can compute.
        if (!address(t.substr(7), o, false)) return std::nullopt;
        o.kind = Kind::Imm;
        return o;
    }
    if (starts_with(t, "SEG ")) {
        std::string name = trim(t.substr(4));
        if (name.empty() || !is_name_start(name[0]) || name[0] == '@') {
            fail("cannot read the constant \"" + t + "\"");
            return std::nullopt;
        }
        for (char ch : name)
            if (!is_name_char(ch)) {
                fail("cannot read the constant \"" + t + "\"");
                return std::nullopt;
            }
        o.kind = Kind::Imm;
        // The segment of a name is an unknown of its own, filed under "SEG " plus the name, so
        // nothing links it to the name's offset or to the value in DS.
        o.value = sem_.symbol("SEG " + name);
        return o;
    }
    if (t[0] == '@') {
        // An address constant: "@DWORD _p_" is the far address of _p_ (its
        // offset as a word), "@DWORD _p_+2" the segment half alone.
        std::string body = trim(t.substr(1));
        for (const char* size : {"DWORD ", "WORD ", "BYTE ", "QWORD "})
            if (starts_with(body, size)) body = trim(body.substr(std::string(size).size()));
        // The "+2" is cut off before the name check, because '+' is not a name character. "@DWORD
        // _p_+2" thus gives the symbol "SEG _p_", and "@DWORD _p_" a pointer made of both halves.
        bool segment_half = body.size() > 2 && body.compare(body.size() - 2, 2, "+2") == 0;
        if (segment_half) body = trim(body.substr(0, body.size() - 2));
        bool name_only = !body.empty() && is_name_start(body[0]);
        for (char ch : body) name_only = name_only && is_name_char(ch);
        if (!name_only) {
            fail("cannot read the address constant \"" + t + "\"");
            return std::nullopt;
        }
        o.address_constant = true;
        if (segment_half) {
            o.kind = Kind::Imm;
            o.value = sem_.symbol("SEG " + body);
        } else {
            o.kind = Kind::Pointer;
            o.value = sem_.symbol(body);
            o.segment_value = sem_.symbol("SEG " + body);
        }
        return o;
    }
    // A text that starts with a digit or sign is read only as a number. An address starting with
    // one needs a size keyword in front, as in "WORD 2[BX]".
    if (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '+' || t[0] == '-') {
        if (!parse_number(t, o.number)) {
            fail("cannot read the number \"" + t + "\"");
            return std::nullopt;
        }
        o.kind = Kind::Imm;
        o.literal = true;
        o.value = c_.bv_val(static_cast<uint64_t>(o.number) & 0xFFFF, 16);
        return o;
    }
    // memory: [prefix:] [size [PTR]] address
    int override_segment = -1;
    size_t colon = t.find(':');
    if (colon != std::string::npos) {
        // The two characters before the colon must name a segment register and stand alone. The
        // prefix may come first or after the size: "ES:WORD _x_" and "WORD ES:_x_" both leave
        // "WORD _x_" for the steps below.
        if (colon < 2 || (override_segment = find_name(seg_names, 4, t.substr(colon - 2, 2))) < 0 ||
            (colon > 2 && t[colon - 3] != ' ')) {
            fail("cannot read the operand \"" + t + "\"");
            return std::nullopt;
        }
        t = trim(t.substr(0, colon - 2) + t.substr(colon + 1));
    }
    static const struct {
        const char* keyword;
        int bits;
    } sizes[] = {{"BYTE ", 8}, {"WORD ", 16}, {"DWORD ", 32}, {"QWORD ", 64}, {"TBYTE ", 80}};
    for (const auto& s : sizes) {
        if (starts_with(t, s.keyword)) {
            o.size = s.bits;
            t = trim(t.substr(std::string(s.keyword).size()));
            break;
        }
    }
    if (starts_with(t, "PTR ")) t = trim(t.substr(4));
    // QWORD and TBYTE are in the table so that they get this message instead of failing later as
    // an unreadable address.
    if (o.size > 32) {
        fail("a floating-point memory operand \"" + raw + "\"");
        return std::nullopt;
    }
    if (!address(t, o, true)) return std::nullopt;
    o.kind = Kind::Mem;
    if (override_segment >= 0) o.segment = ES + override_segment;
    // The segment's value is captured now, before the instruction changes anything. LDS SI,[BX]
    // therefore reads through the old DS although it then replaces DS.
    o.segment_value = s_.reg[o.segment];
    return o;
}

// Gives 8 or 16, or 0 after recording a failure. One operand may lend its size to the other: MOV
// [BX],AL is a byte move, while INC [BX] is refused because nothing gives a size.
int Machine::width(const Opnd& a, const Opnd& b) {
    int wa = a.width();
    int wb = b.width();
    if (wa && wb && wa != wb) {
        fail("operands of different sizes");
        return 0;
    }
    int w = wa ? wa : wb;
    if (!w) fail("the operand size is not given");
    if (w != 8 && w != 16) {
        fail("a memory operand of " + std::to_string(w) + " bits");
        return 0;
    }
    return w;
}

// Returns the operand's value with exactly `bits` bits. After a mismatch it returns a zero and
// sets `reason`, so callers must check `reason` before relying on the value.
expr Machine::read(const Opnd& o, int bits) {
    unsigned ubits = static_cast<unsigned>(bits);
    expr zero = c_.bv_val(0, ubits);
    switch (o.kind) {
    case Kind::Reg8:
        if (bits != 8) return fail("a byte register where a word is read"), zero;
        return o.high ? s_.reg[o.reg].extract(15, 8) : s_.reg[o.reg].extract(7, 0);
    case Kind::Reg16:
    case Kind::Seg:
        if (bits != 16) return fail("a word register where a byte is read"), zero;
        return s_.reg[o.reg];
    case Kind::Imm:
        if (o.literal) {
            // Signed and unsigned spellings are both accepted. For a byte, -1 and 255 each give
            // FFH, while 256 and -129 do not fit.
            long lo = bits == 8 ? -128 : -32768;
            long hi = bits == 8 ? 255 : 65535;
            if (bits > 16 || o.number < lo || o.number > hi)
                return fail("the number " + std::to_string(o.number) + " does not fit"), zero;
            return c_.bv_val(static_cast<uint64_t>(o.number) & ((1u << bits) - 1), ubits);
        }
        if (bits != 16) return fail("an address constant where a byte is read"), zero;
        return o.value;
    case Kind::Pointer:
        if (bits == 16) return o.value;
        if (bits == 32) return z3::concat(o.segment_value, o.value);
        return fail("an address constant where a byte is read"), zero;
    case Kind::Mem:
        if (o.size && o.size != bits) return fail("a memory operand of another size"), zero;
        if (bits == 32)
            return z3::concat(load(o.segment_value, o.value + 2, 16), load(o.segment_value, o.value, 16));
        return load(o.segment_value, o.value, bits);
    }
    return zero;
}

bool Machine::write(const Opnd& o, int bits, const expr& v) {
    switch (o.kind) {
    case Kind::Reg8: {
        expr& r = s_.reg[o.reg];
        // A half-register write rebuilds the whole word from the new byte and the other half as it
        // is now. This lets XCHG AL,AH write one half after the other without losing the first.
        r = o.high ? z3::concat(v, r.extract(7, 0)) : z3::concat(r.extract(15, 8), v);
        return true;
    }
    case Kind::Seg:
        if (o.reg == CS) return fail("a write to CS");
        [[fallthrough]];
    case Kind::Reg16:
        s_.reg[o.reg] = v;
        return true;
    case Kind::Mem:
        if (o.size && o.size != bits) return fail("a memory operand of another size");
        store(o.segment_value, o.value, bits, v);
        return true;
    default:
        return fail("a constant as the destination");
    }
}

// ---- memory --------------------------------------------------------------

expr Machine::load(const expr& seg, const expr& off, int bits) {
    expr low = sem_.load8(s_, seg, off);
    if (bits == 8) return low;
    // The high byte's offset is added in 16 bits before the address is formed, which is what wraps
    // FFFFH to 0 within the segment. z3::concat puts its first argument on top, so the low address
    // supplies the low byte.
    return z3::concat(sem_.load8(s_, seg, off + 1), low);
}

void Machine::store(const expr& seg, const expr& off, int bits, const expr& v) {
    auto put = [&](const expr& o, const expr& byte) {
        expr at = z3::concat(seg, c_.bv_val(0, 4)) + z3::zext(o, 4);
        // With a guard the byte is written back as it was when the guard is false. Memory thus
        // stays a single chain of stores, and paths that do not run the line see no change.
        s_.memory = z3::store(s_.memory, at, guard_ ? z3::ite(*guard_, byte, z3::select(s_.memory, at)) : byte);
    };
    put(off, v.extract(7, 0));
    if (bits == 16) put(off + 1, v.extract(15, 8));
}

// ---- flags ---------------------------------------------------------------

// SF, ZF and PF of a result (PF: an even number of ones in the low byte).
void Machine::result_flags(const expr& r) {
    set(SF, msb(r));
    set(ZF, bit(c_, r == 0));
    // The XOR of the eight low bits is 1 for an odd number of ones, hence the inversion for PF. A
    // result of 03H has two ones and sets PF. Only the low byte counts, for words too.
    expr parity = r.extract(0, 0);
    for (unsigned i = 1; i < 8; ++i) parity = parity ^ r.extract(i, i);
    set(PF, ~parity);
}

expr Machine::add(const expr& a, const expr& b, const expr& carry) {
    unsigned bits = a.get_sort().bv_size();
    // One extra bit on top catches the carry. For bytes 7FH + 01H the sum is 080H: bit 8 is 0, so
    // CF = 0; AF is bit 4 of 7FH ^ 01H ^ 80H = 0FEH, so 1; both operands differ from the result in
    // the top bit, so OF = 1.
    expr wide = z3::zext(a, 1) + z3::zext(b, 1) + z3::zext(carry, bits);
    expr r = wide.extract(bits - 1, 0);
    set(CF, wide.extract(bits, bits));
    set(AF, (a ^ b ^ r).extract(4, 4));
    set(OF, msb((a ^ r) & (b ^ r)));
    result_flags(r);
    return r;
}

expr Machine::sub(const expr& a, const expr& b, const expr& borrow) {
    unsigned bits = a.get_sort().bv_size();
    // A borrow shows up as a 1 in the extra top bit. For bytes 00H - 01H the wide result is 1FFH,
    // so CF = 1 and the result is 0FFH; the operands have the same sign, so OF = 0.
    expr wide = z3::zext(a, 1) - z3::zext(b, 1) - z3::zext(borrow, bits);
    expr r = wide.extract(bits - 1, 0);
    set(CF, wide.extract(bits, bits));
    set(AF, (a ^ b ^ r).extract(4, 4));
    set(OF, msb((a ^ b) & (a ^ r)));
    result_flags(r);
    return r;
}

expr Machine::logic(const std::string& m, const expr& a, const expr& b) {
    expr r = m == "OR" ? (a | b) : m == "XOR" ? (a ^ b) : (a & b);
    set(CF, c_.bv_val(0, 1));
    set(OF, c_.bv_val(0, 1));
    undefine(AF);
    result_flags(r);
    return r;
}

// ---- instruction groups --------------------------------------------------

bool Machine::needs(const Instruction& ins, size_t count) {
    // run() puts this check in front of an && before using ops[0] or ops[1], so a line with too
    // few operands fails here instead of indexing past the end.
    if (ins.operands.size() == count) return true;
    return fail(ins.mnemonic + " with " + std::to_string(ins.operands.size()) + " operands");
}

bool Machine::mov(const Opnd& d, const Opnd& s) {
    if (d.is_memory() && s.is_memory()) return fail("a move from memory to memory");
    // an "@" constant is a word in memory, which a segment register can load
    if (d.kind == Kind::Seg && ((s.is_constant() && !s.address_constant) || s.kind == Kind::Seg ||
                                s.kind == Kind::Reg8))
        return fail("no such move to a segment register");
    if (s.kind == Kind::Seg && d.kind == Kind::Reg8) return fail("a segment register moved to a byte");
    // The size is settled only after the combinations no MOV has are refused. Every check comes
    // before the write, so a refused move leaves the state as it was.
    int bits = width(d, s);
    if (!bits) return false;
    expr v = read(s, bits);
    return reason.empty() && write(d, bits, v);
}

bool Machine::arithmetic(const std::string& m, const Opnd& d, const Opnd& s) {
    if (d.is_memory() && s.is_memory()) return fail("two memory operands");
    if (d.is_constant()) return fail("a constant as the destination");
    if (d.kind == Kind::Seg || s.kind == Kind::Seg) return fail("arithmetic on a segment register");
    int bits = width(d, s);
    if (!bits) return false;
    expr a = read(d, bits);
    expr b = read(s, bits);
    if (!reason.empty()) return false;
    expr zero = c_.bv_val(0, 1);
    // A z3::expr has no empty value, so the result waits in an optional until a branch fills it.
    // What is not an addition or subtraction goes to logic(), with TEST treated as AND.
    std::optional<expr> r;
    if (m == "ADD") r = add(a, b, zero);
    else if (m == "ADC") r = add(a, b, read_flag(CF));
    else if (m == "SUB" || m == "CMP") r = sub(a, b, zero);
    else if (m == "SBB") r = sub(a, b, read_flag(CF));
    else r = logic(m == "TEST" ? "AND" : m, a, b);
    // CMP and TEST have set their flags by now and must not store the result.
    if (m == "CMP" || m == "TEST") return true;
    return write(d, bits, *r);
}

bool Machine::unary(const std::string& m, const Opnd& d) {
    if (d.is_constant() || d.kind == Kind::Seg) return fail(m + " of a constant or segment register");
    int bits = width(d, d);
    if (!bits) return false;
    expr a = read(d, bits);
    expr one = c_.bv_val(1, static_cast<unsigned>(bits));
    expr zero1 = c_.bv_val(0, 1);
    if (m == "NOT") return write(d, bits, ~a);
    // NEG is encoded as 0 - a, which gives its flags without extra work: CF is set exactly when
    // the operand is not zero, and OF only for the most negative value.
    if (m == "NEG") return write(d, bits, sub(c_.bv_val(0, static_cast<unsigned>(bits)), a, zero1));
    // INC and DEC leave CF as it is
    expr cf = s_.flag[CF];
    expr cf_defined = s_.flag_defined[CF];
    expr r = m == "INC" ? add(a, one, zero1) : sub(a, one, zero1);
    s_.flag[CF] = cf;
    s_.flag_defined[CF] = cf_defined;
    return write(d, bits, r);
}

// Shifts and rotates by 1, by CL or by a constant (the 80186 form).  A count
// of 0 changes nothing; OF is defined only for a count of 1, AF is undefined
// after a shift by a count other than 0.
bool Machine::shift(const std::string& m, const Opnd& d, const Opnd& count_operand) {
    if (d.is_constant() || d.kind == Kind::Seg) return fail(m + " of a constant or segment register");
    int bits = width(d, d);
    if (!bits) return false;
    unsigned w = static_cast<unsigned>(bits);
    expr count = c_.bv_val(0, 8);
    if (count_operand.kind == Kind::Reg8 && count_operand.reg == CX && !count_operand.high) {
        count = s_.reg[CX].extract(7, 0);
    } else if (count_operand.kind == Kind::Imm && count_operand.literal && count_operand.number >= 0 &&
               count_operand.number <= 255) {
        count = c_.bv_val(static_cast<uint64_t>(count_operand.number), 8);
    } else {
        return fail("a shift count that is neither CL nor a number");
    }
    // later processors take the count modulo 32
    s_.ok = s_.ok && z3::ult(count, c_.bv_val(32, 8));
    expr x = read(d, bits);
    if (!reason.empty()) return false;
    expr nonzero = count != 0;
    expr is_one = count == 1;
    expr r = x;
    expr cf = s_.flag[CF];
    expr of1 = s_.flag[OF];
    bool rotate = m == "ROL" || m == "ROR" || m == "RCL" || m == "RCR";
    if (m == "SHL" || m == "SAL" || m == "SHR" || m == "SAR") {
        unsigned wide = w + 32;
        expr c = widen(count, wide);
        // The operand gets 32 more bits, so bits shifted out stay visible. SHL of byte 81H by 1
        // gives 102H: the low byte 02H is the result, bit 8 is CF = 1, and OF is 0 ^ 1 = 1.
        expr xs = m == "SAR" ? z3::sext(x, 32) : z3::zext(x, 32);
        if (m == "SHL" || m == "SAL") {
            expr shifted = z3::shl(xs, c);
            r = shifted.extract(w - 1, 0);
            cf = shifted.extract(w, w);
            of1 = msb(r) ^ cf;
        } else {
            expr shifted = m == "SAR" ? z3::ashr(xs, c) : z3::lshr(xs, c);
            // For right shifts CF is the last bit moved out, which is bit 0 after one step fewer.
            // SHR of 03H by 2 shifts by 1 first, giving 01H and CF = 1, and ends at 0. With a
            // count of 0 this value is meaningless and is discarded below.
            expr last = m == "SAR" ? z3::ashr(xs, c - 1) : z3::lshr(xs, c - 1);
            r = shifted.extract(w - 1, 0);
            cf = last.extract(0, 0);
            of1 = m == "SAR" ? c_.bv_val(0, 1) : msb(x);
        }
    } else if (m == "ROL" || m == "ROR") {
        // A rotate repeats after as many steps as there are bits, so a byte rotated by 9 moves by
        // 1. When `n` is 0, `back` equals the width; a shift by the full width gives 0, and the OR
        // leaves the operand unchanged.
        expr n = z3::urem(widen(count, w), c_.bv_val(w, w));
        expr back = c_.bv_val(w, w) - n;
        if (m == "ROL") {
            r = z3::shl(x, n) | z3::lshr(x, back);
            cf = r.extract(0, 0);
            of1 = msb(r) ^ cf;
        } else {
            r = z3::lshr(x, n) | z3::shl(x, back);
            cf = msb(r);
            of1 = msb(r) ^ r.extract(w - 2, w - 2);
        }
    } else {  // RCL, RCR: a rotate of CF and the operand together
        // CF takes part only when something rotates, so an undefined CF does no harm when the
        // count is 0.
        s_.ok = s_.ok && (!nonzero || s_.flag_defined[CF]);
        // CF becomes the top bit of a value one bit wider than the operand, and that is rotated
        // modulo its own width. RCL of 80H by 1 with CF = 1 turns 180H into 101H: the result is
        // 01H and the new CF is 1.
        expr v = z3::concat(s_.flag[CF], x);
        expr n = z3::urem(widen(count, w + 1), c_.bv_val(w + 1, w + 1));
        expr back = c_.bv_val(w + 1, w + 1) - n;
        expr rotated = m == "RCL" ? (z3::shl(v, n) | z3::lshr(v, back)) : (z3::lshr(v, n) | z3::shl(v, back));
        r = rotated.extract(w - 1, 0);
        cf = msb(rotated);
        of1 = m == "RCL" ? (msb(r) ^ cf) : (msb(x) ^ s_.flag[CF]);
    }
    auto keep_unless = [&](Flag f, const expr& value, const expr& defined) {
        // A count of 0 must keep both the old flag and its old definedness, which is why the two
        // are chosen by the same condition. For CL the count is usually symbolic, so the choice is
        // made in the formula, not in C++.
        s_.flag[f] = z3::ite(nonzero, value, s_.flag[f]);
        s_.flag_defined[f] = z3::ite(nonzero, defined, s_.flag_defined[f]);
    };
    expr yes = c_.bool_val(true);
    keep_unless(CF, cf, yes);
    keep_unless(OF, z3::ite(is_one, of1, sem_.fresh("OF", 1)), is_one);
    // Rotates change only CF and OF, so the other flags are left alone for them.
    if (!rotate) {
        expr sf = msb(r);
        expr zf = bit(c_, r == 0);
        expr parity = r.extract(0, 0);
        for (unsigned i = 1; i < 8; ++i) parity = parity ^ r.extract(i, i);
        keep_unless(SF, sf, yes);
        keep_unless(ZF, zf, yes);
        keep_unless(PF, ~parity, yes);
        keep_unless(AF, sem_.fresh("AF", 1), c_.bool_val(false));
    }
    return write(d, bits, z3::ite(nonzero, r, x));
}

bool Machine::multiply(bool is_signed, const Opnd& src) {
    if (src.is_constant() || src.kind == Kind::Seg) return fail("a multiply by a constant or segment register");
    int bits = width(src, src);
    if (!bits) return false;
    unsigned w = static_cast<unsigned>(bits);
    expr b = read(src, bits);
    expr a = bits == 8 ? s_.reg[AX].extract(7, 0) : s_.reg[AX];
    // Both factors are extended to double width, so the product is exact. For bytes it fills AX;
    // for words it is split into DX (high) and AX (low).
    expr p = is_signed ? z3::sext(a, w) * z3::sext(b, w) : z3::zext(a, w) * z3::zext(b, w);
    expr low = p.extract(w - 1, 0);
    // Overflow means the high half carries information. Signed bytes 40H * 02H give 0080H, but 80H
    // sign-extended is 0FF80H, so CF and OF are set; unsigned, the high byte is 0 and they are
    // clear.
    expr overflow = is_signed ? p != z3::sext(low, w) : p.extract(2 * w - 1, w) != 0;
    if (bits == 8) {
        s_.reg[AX] = p;
    } else {
        s_.reg[AX] = low;
        s_.reg[DX] = p.extract(31, 16);
    }
    set(CF, bit(c_, overflow));
    set(OF, bit(c_, overflow));
    for (Flag f : {SF, ZF, AF, PF}) undefine(f);
    return reason.empty();
}

// The 80186 three-operand multiply (IMULI r,src,k): r = src * k, signed.
bool Machine::multiply3(const Opnd& d, const Opnd& src, const Opnd& factor) {
    if (d.kind != Kind::Reg16) return fail("a three-operand multiply into no word register");
    if (src.kind != Kind::Reg16 && !src.is_memory()) return fail("a three-operand multiply of a constant");
    if (!factor.is_constant()) return fail("a three-operand multiply by no constant");
    // Both values are read before the destination is written, so the destination may also be the
    // source. run() relies on this for the two-operand form, where it passes the same operand
    // twice.
    expr a = read(src, 16);
    expr k = read(factor, 16);
    if (!reason.empty()) return false;
    expr p = z3::sext(a, 16) * z3::sext(k, 16);
    expr low = p.extract(15, 0);
    expr overflow = p != z3::sext(low, 16);
    set(CF, bit(c_, overflow));
    set(OF, bit(c_, overflow));
    for (Flag f : {SF, ZF, AF, PF}) undefine(f);
    return write(d, 16, low);
}

// DIV and IDIV; a divide error (divisor 0, quotient out of range) makes `ok`
// false, and so does an IDIV quotient of -2^(n-1), which the 8086 refuses
// and later processors give.
bool Machine::divide(bool is_signed, const Opnd& src) {
    if (src.is_constant() || src.kind == Kind::Seg) return fail("a divide by a constant or segment register");
    int bits = width(src, src);
    if (!bits) return false;
    unsigned w = static_cast<unsigned>(bits);
    expr b = read(src, bits);
    expr n = bits == 8 ? s_.reg[AX] : z3::concat(s_.reg[DX], s_.reg[AX]);
    // The divisor is widened to the dividend's size, so the quotient is computed in double width
    // and can be range-checked before it is cut down.
    expr d = is_signed ? z3::sext(b, w) : z3::zext(b, w);
    expr q = is_signed ? (n / d) : z3::udiv(n, d);
    expr r = is_signed ? z3::srem(n, d) : z3::urem(n, d);
    unsigned top = (1u << (w - 1)) - 1;  // 127 or 32767
    // With an unsigned byte divisor of 1 and AX = 0100H the quotient is 256, more than 255, so
    // `ok` becomes false. The signed range is symmetric, -127 to 127 for bytes, which shuts out
    // -128.
    expr in_range = is_signed ? (z3::sge(q, c_.bv_val(-static_cast<int>(top), 2 * w)) &&
                                 z3::sle(q, c_.bv_val(static_cast<int>(top), 2 * w)))
                              : z3::ule(q, c_.bv_val((1u << w) - 1, 2 * w));
    // The solver's division gives some value even for a divisor of 0. Making `ok` false keeps that
    // value from being taken as a result.
    s_.ok = s_.ok && d != 0 && in_range;
    if (bits == 8) {
        s_.reg[AX] = z3::concat(r.extract(7, 0), q.extract(7, 0));
    } else {
        s_.reg[AX] = q.extract(15, 0);
        s_.reg[DX] = r.extract(15, 0);
    }
    for (Flag f : {CF, PF, AF, ZF, SF, OF}) undefine(f);
    return reason.empty();
}

bool Machine::exchange(const Opnd& a, const Opnd& b) {
    if (a.is_memory() && b.is_memory()) return fail("an exchange of two memory operands");
    if (a.is_constant() || b.is_constant() || a.kind == Kind::Seg || b.kind == Kind::Seg)
        return fail("an exchange with a constant or segment register");
    int bits = width(a, b);
    if (!bits) return false;
    // Both values are read before either write. The address of a memory operand was fixed when the
    // operand was read, so XCHG BX,[BX] stores through the old BX.
    expr va = read(a, bits);
    expr vb = read(b, bits);
    return reason.empty() && write(a, bits, vb) && write(b, bits, va);
}

// LDS and LES: the register gets the offset word, the segment register the
// word after it, whatever size keyword the operand carries (the assembler
// loads the far pointer at the address in every case).
bool Machine::load_pointer(int segment, const Opnd& d, const Opnd& src) {
    if (d.kind != Kind::Reg16) return fail("a far pointer loaded into no word register");
    if (!src.is_memory() && src.kind != Kind::Pointer) return fail("a far pointer from no memory operand");
    Opnd whole = src;
    // Forcing the size to 32 makes read() return the offset word in the low half and the segment
    // word in the high half, for a memory operand and for an "@" pointer constant alike.
    whole.size = 32;
    expr v = read(whole, 32);
    if (!reason.empty()) return false;
    s_.reg[d.reg] = v.extract(15, 0);
    s_.reg[segment] = v.extract(31, 16);
    return true;
}

void Machine::push_word(const expr& v) {
    // SP moves first, and the word is stored at the new SP. The subtraction is modulo 65536, so a
    // push with SP = 0 stores at FFFEH.
    s_.reg[SP] = s_.reg[SP] - 2;
    store(s_.reg[SS], s_.reg[SP], 16, v);
}

expr Machine::pop_word() {
    expr v = load(s_.reg[SS], s_.reg[SP], 16);
    s_.reg[SP] = s_.reg[SP] + 2;
    return v;
}

bool Machine::push(const Opnd& o) {
    if (o.kind == Kind::Reg16 && o.reg == SP) return fail("PUSH SP pushes another value on later processors");
    if (o.kind == Kind::Reg8) return fail("a push of a byte register");
    if (o.is_memory() && o.size && o.size != 16) return fail("a push of a memory operand that is no word");
    // The value is read before SP moves. Constants are accepted too, and memory without a size
    // keyword is read as a word.
    expr v = read(o, 16);
    if (!reason.empty()) return false;
    push_word(v);
    return true;
}

bool Machine::pop(const Opnd& o) {
    if (o.kind == Kind::Reg16 && o.reg == SP) return fail("POP SP");
    if (o.kind == Kind::Reg8 || o.is_constant()) return fail("a pop into a byte register or constant");
    if (o.is_memory() && o.size && o.size != 16) return fail("a pop into a memory operand that is no word");
    expr v = pop_word();
    return write(o, 16, v);
}

// ENTER size,0 (the 80186 frame set-up); nesting levels are refused.
bool Machine::enter(const Opnd& size, const Opnd& level) {
    if (!size.literal || !level.literal || size.number < 0 || size.number > 0xFFFF)
        return fail("ENTER with operands that are not numbers");
    if (level.number != 0) return fail("ENTER with a nesting level");
    // The same steps as PUSH BP, MOV BP,SP and SUB SP,size, except that the flags stay as they
    // are, which is why the subtraction is done directly on the state.
    push_word(s_.reg[BP]);
    s_.reg[BP] = s_.reg[SP];
    s_.reg[SP] = s_.reg[SP] - c_.bv_val(static_cast<uint64_t>(size.number), 16);
    return true;
}

// MOVS, CMPS, SCAS, LODS and STOS of bytes or words, one step: DS:SI and
// ES:DI, moving by the operand size up (DF clear) or down (DF set).
bool Machine::string_op(const std::string& m) {
    if (m.size() != 5) return fail("no encoding for the string instruction " + m);
    std::string op = m.substr(0, 4);
    char size = m[4];
    if (size != 'B' && size != 'W') return fail("no encoding for the string instruction " + m);
    int bits = size == 'B' ? 8 : 16;
    expr df = read_flag(DF);
    // Moving down adds the step's 16-bit two's complement: for words -2 is FFFEH, and SI = 0010H
    // becomes 000EH. An undefined DF makes `ok` false through read_flag.
    expr step = z3::ite(df == 1, c_.bv_val(static_cast<uint64_t>(-bits / 8) & 0xFFFF, 16),
                        c_.bv_val(static_cast<uint64_t>(bits / 8), 16));
    expr acc = bits == 8 ? s_.reg[AX].extract(7, 0) : s_.reg[AX];
    bool source = op == "MOVS" || op == "CMPS" || op == "LODS";
    bool destination = op == "MOVS" || op == "CMPS" || op == "SCAS" || op == "STOS";
    if (!source && !destination) return fail("no encoding for the string instruction " + m);
    // The operands are loaded before anything is stored or moved, so overlapping source and
    // destination behave as one single step.
    expr from = source ? load(s_.reg[DS], s_.reg[SI], bits) : acc;
    expr at_di = destination ? load(s_.reg[ES], s_.reg[DI], bits) : acc;
    if (op == "MOVS") store(s_.reg[ES], s_.reg[DI], bits, from);
    if (op == "STOS") store(s_.reg[ES], s_.reg[DI], bits, acc);
    // sub() is called for its flags alone and the difference is dropped. CMPS takes the DS:SI
    // operand minus the ES:DI operand, SCAS takes AL or AX minus the ES:DI operand.
    if (op == "CMPS") sub(from, at_di, c_.bv_val(0, 1));
    if (op == "SCAS") sub(acc, at_di, c_.bv_val(0, 1));
    if (op == "LODS") {
        s_.reg[AX] = bits == 8 ? z3::concat(s_.reg[AX].extract(15, 8), from) : from;
    }
    if (source) s_.reg[SI] = s_.reg[SI] + step;
    if (destination) s_.reg[DI] = s_.reg[DI] + step;
    return true;
}

// Builds one state that equals the first where the condition holds and the second elsewhere.
// Definedness and `ok` are chosen like the values, so a fault on a path that is not taken does not
// count.
State merge(const expr& condition, const State& then_state, const State& else_state) {
    State out = else_state;
    for (size_t i = 0; i < out.reg.size(); ++i) out.reg[i] = z3::ite(condition, then_state.reg[i], else_state.reg[i]);
    for (size_t i = 0; i < out.flag.size(); ++i) {
        out.flag[i] = z3::ite(condition, then_state.flag[i], else_state.flag[i]);
        out.flag_defined[i] = z3::ite(condition, then_state.flag_defined[i], else_state.flag_defined[i]);
    }
    out.memory = z3::ite(condition, then_state.memory, else_state.memory);
    out.ok = z3::ite(condition, then_state.ok, else_state.ok);
    return out;
}

// REP (REPE, REPZ) and REPNE (REPNZ) before a string instruction, unrolled
// as often as CX says when it is a number, else as often as the repeat
// limit allows (`ok` false where the loop would go on); CMPS and SCAS stop
// early on ZF.
bool Machine::repeat(const std::string& prefix, const std::vector<std::string>& operands) {
    if (operands.size() != 1) return fail(prefix + " without one string instruction");
    std::string m = operands[0];
    bool compares = starts_with(m, "CMPS") || starts_with(m, "SCAS");
    bool while_equal = prefix == "REP" || prefix == "REPE" || prefix == "REPZ";
    // Simplifying folds constant arithmetic, so CX shows up as a number after MOV CX,8 or a short
    // calculation. Otherwise the loop runs symbolically up to the repeat limit, and a limit of 0
    // means refusal.
    expr cx = s_.reg[CX].simplify();
    bool known = cx.is_numeral();
    uint64_t count = known ? cx.get_numeral_uint64() : sem_.repeat_limit();
    if (!known && count == 0) return fail(prefix + " " + m + " with a count that the window does not fix");
    if (count > max_repeat)
        return fail(prefix + " " + m + " with a count of more than " + std::to_string(max_repeat));
    expr going = c_.bool_val(true);
    for (uint64_t i = 0; i < count; ++i) {
        // `going` is the condition that this step still happens. CX is tested before each step, so
        // a count of 0 leaves registers, flags and memory alone.
        going = going && s_.reg[CX] != 0;
        State before = s_;
        std::optional<expr> outer = guard_;
        // The step's stores must hang on both conditions: the one the whole line runs under and
        // the one that the loop has not ended. The outer guard is restored before any return.
        guard_ = outer ? (*outer && going) : going;
        bool encoded = string_op(m);
        guard_ = outer;
        if (!encoded) return false;
        s_.reg[CX] = s_.reg[CX] - 1;
        State after = s_;
        // Registers and flags are stepped unconditionally and then chosen between the states
        // before and after. Memory is taken from the stepped state as it is, because merging whole
        // arrays would only add a second choice on top of the conditional stores.
        s_ = merge(going, after, before);
        s_.memory = after.memory;  // its stores are conditional already
        // REPE goes on while the last comparison found equality, REPNE while it did not. Once
        // `going` is false it stays false, because each update is joined to the old value by AND.
        if (compares) going = going && (while_equal ? after.flag[ZF] == 1 : after.flag[ZF] == 0);
    }
    // With a limit of, say, 4 and CX = 5, four steps leave CX = 1 with the loop still going. Such
    // a state is marked not ok instead of passing for a finished loop.
    if (!known) s_.ok = s_.ok && !(going && s_.reg[CX] != 0);
    return true;
}

// Returns an empty string on success, else why the line is refused. A refusal may come after part
// of the state has changed, so the caller must give the state up.
std::string Machine::run(const Instruction& ins) {
    const std::string& m = ins.mnemonic;
    if (m.empty() || m == "LINE" || m == "NOP" || m == "EVEN") return "";
    if (std::islower(static_cast<unsigned char>(m[0]))) return "code written by hand: " + m;
    if (m[0] == 'F') return "a floating-point instruction: " + m;
    if (m[0] == 'J' || m == "LOOP" || m == "LOOPZ" || m == "LOOPNZ" || m == "LOOPE" || m == "LOOPNE")
        return "a jump leaves straight-line code: " + m;
    if (m == "_CALL" || m == "CALL" || m == "LCALL") return "a call: what it does is not known";
    if (m == "_RET" || m == "RET" || m == "LRET" || m == "IRET") return "a return leaves straight-line code";
    if (m == "INT" || m == "INTO") return "an interrupt: what it does is not known";
    if (m == "IN" || m == "OUT" || m == "INSB" || m == "INSW" || m == "OUTSB" || m == "OUTSW")
        return "port input and output";
    if (m == "PUSHF" || m == "POPF")
        return "the flags word holds IF, TF and bits that differ between processors";
    if (m == "DB" || m == "DW" || m == "DD") return "data in the code";

    std::vector<Opnd> ops;
    bool is_repeat = m == "REP" || m == "REPE" || m == "REPZ" || m == "REPNE" || m == "REPNZ";
    // The operand of a REP is the string instruction itself. Read as an operand, "MOVSB" would be
    // taken for a data name, so repeat() gets the text instead.
    if (!is_repeat) {
        for (const std::string& text : ins.operands) {
            std::optional<Opnd> o = operand(text);
            if (!o) return reason;
            ops.push_back(*o);
        }
    }
    auto done = [&](bool ok) { return ok ? std::string() : (reason.empty() ? "cannot encode " + m : reason); };

    static const char* const alu[] = {"ADD", "ADC", "SUB", "SBB", "CMP", "AND", "OR", "XOR", "TEST"};
    static const char* const shifts[] = {"SHL", "SAL", "SHR", "SAR", "ROL", "ROR", "RCL", "RCR"};
    for (const char* a : alu)
        if (m == a) return done(needs(ins, 2) && arithmetic(m, ops[0], ops[1]));
    for (const char* a : shifts)
        if (m == a) return done(needs(ins, 2) && shift(m, ops[0], ops[1]));
    if (m == "MOV") return done(needs(ins, 2) && mov(ops[0], ops[1]));
    if (m == "INC" || m == "DEC" || m == "NEG" || m == "NOT") return done(needs(ins, 1) && unary(m, ops[0]));
    if (m == "XCHG") return done(needs(ins, 2) && exchange(ops[0], ops[1]));
    if (m == "LEA") {
        if (!needs(ins, 2)) return reason;
        if (ops[0].kind != Kind::Reg16 || !ops[1].is_memory()) return "LEA of no memory operand into no word register";
        // Only the offset is used: no memory is read, and neither a segment prefix nor a size
        // keyword changes the result.
        s_.reg[ops[0].reg] = ops[1].value;
        return "";
    }
    if (m == "LES" || m == "LDS") return done(needs(ins, 2) && load_pointer(m == "LES" ? ES : DS, ops[0], ops[1]));
    if (m == "MUL" || m == "IMUL") {
        if (m == "IMUL" && ops.size() == 3) return done(multiply3(ops[0], ops[1], ops[2]));
        // The two-operand form multiplies the register by the constant in place, so the first
        // operand serves as destination and source.
        if (m == "IMUL" && ops.size() == 2) return done(multiply3(ops[0], ops[0], ops[1]));
        return done(needs(ins, 1) && multiply(m == "IMUL", ops[0]));
    }
    if (m == "IMULI") {
        if (ops.size() == 2) return done(multiply3(ops[0], ops[0], ops[1]));
        return done(needs(ins, 3) && multiply3(ops[0], ops[1], ops[2]));
    }
    if (m == "DIV" || m == "IDIV") return done(needs(ins, 1) && divide(m == "IDIV", ops[0]));
    if (m == "CBW" || m == "CWD") {
        if (!needs(ins, 0)) return reason;
        if (m == "CBW") s_.reg[AX] = z3::sext(s_.reg[AX].extract(7, 0), 8);
        else s_.reg[DX] = z3::sext(s_.reg[AX], 16).extract(31, 16);
        return "";
    }
    if (m == "PUSH") return done(needs(ins, 1) && push(ops[0]));
    if (m == "POP") return done(needs(ins, 1) && pop(ops[0]));
    if (m == "CLC" || m == "STC" || m == "CMC" || m == "CLD" || m == "STD") {
        if (!needs(ins, 0)) return reason;
        if (m == "CMC") set(CF, ~read_flag(CF));
        else set(m[2] == 'C' ? CF : DF, c_.bv_val(m[0] == 'S' ? 1 : 0, 1));
        return "";
    }
    if (m == "LAHF") {
        if (!needs(ins, 0)) return reason;
        expr zero = c_.bv_val(0, 1);
        expr one = c_.bv_val(1, 1);
        // Builds AH from bit 7 down as SF, ZF, 0, AF, 0, PF, 1, CF. Each flag goes through
        // read_flag, so a single undefined one, such as AF after an AND, makes `ok` false.
        expr ah = z3::concat(read_flag(SF), z3::concat(read_flag(ZF), z3::concat(zero, z3::concat(read_flag(AF),
                  z3::concat(zero, z3::concat(read_flag(PF), z3::concat(one, read_flag(CF))))))));
        s_.reg[AX] = z3::concat(ah, s_.reg[AX].extract(7, 0));
        return "";
    }
    if (m == "SAHF") {
        if (!needs(ins, 0)) return reason;
        // AH is the upper half of AX, so bit 7 of AH is bit 15 here and bit 0 is bit 8. OF is not
        // part of that byte and keeps its value and definedness.
        const expr& ax = s_.reg[AX];
        set(SF, ax.extract(15, 15));
        set(ZF, ax.extract(14, 14));
        set(AF, ax.extract(12, 12));
        set(PF, ax.extract(10, 10));
        set(CF, ax.extract(8, 8));
        return "";
    }
    if (m == "ENTER") return done(needs(ins, 2) && enter(ops[0], ops[1]));
    if (m == "LEAVE") {
        if (!needs(ins, 0)) return reason;
        // SP is set back to the frame first, so that pop_word takes the old BP from there and
        // leaves SP just above it.
        s_.reg[SP] = s_.reg[BP];
        s_.reg[BP] = pop_word();
        return "";
    }
    if (is_repeat) return done(repeat(m, ins.operands));
    if (starts_with(m, "MOVS") || starts_with(m, "CMPS") || starts_with(m, "SCAS") || starts_with(m, "LODS") ||
        starts_with(m, "STOS"))
        return done(needs(ins, 0) && string_op(m));
    return "no encoding for the instruction " + m;
}

// Returns the condition under which the jump is taken and adds the definedness of the flags it
// reads to `ok`. The target is not looked at beyond checking that there is one operand.
expr Machine::branch(const Instruction& ins) {
    const std::string& m = ins.mnemonic;
    expr no = c_.bool_val(false);
    if (ins.operands.size() != 1) return fail(m + " with " + std::to_string(ins.operands.size()) + " operands"), no;
    if (m == "JMP") return c_.bool_val(true);
    if (m == "JCXZ") return s_.reg[CX] == 0;
    auto f = [&](Flag flag) { return read_flag(flag) == 1; };
    static const struct {
        const char* names[3];
        int condition;
    } jumps[] = {
        {{"JO", nullptr, nullptr}, 0},   {{"JNO", nullptr, nullptr}, 1}, {{"JB", "JC", "JNAE"}, 2},
        {{"JAE", "JNB", "JNC"}, 3},      {{"JZ", "JE", nullptr}, 4},     {{"JNZ", "JNE", nullptr}, 5},
        {{"JBE", "JNA", nullptr}, 6},    {{"JA", "JNBE", nullptr}, 7},   {{"JS", nullptr, nullptr}, 8},
        {{"JNS", nullptr, nullptr}, 9},  {{"JP", "JPE", nullptr}, 10},   {{"JNP", "JPO", nullptr}, 11},
        {{"JL", "JNGE", nullptr}, 12},   {{"JGE", "JNL", nullptr}, 13},  {{"JLE", "JNG", nullptr}, 14},
        {{"JG", "JNLE", nullptr}, 15},
    };
    for (const auto& j : jumps) {
        bool match = false;
        for (const char* name : j.names) match = match || (name && m == name);
        if (!match) continue;
        expr taken = no;
        // The numbers come in pairs of opposite conditions: half the number picks the test and an
        // odd number negates it. JNZ is 5, so 5 / 2 = 2 tests ZF and the remainder 1 inverts it.
        switch (j.condition / 2) {
        case 0: taken = f(OF); break;
        case 1: taken = f(CF); break;
        case 2: taken = f(ZF); break;
        case 3: { expr cf = f(CF); taken = cf || f(ZF); break; }
        // The || on solver expressions is an overloaded operator and does not short-circuit, so
        // both flags are read and both must be defined, even when CF alone would settle the jump.
        case 4: taken = f(SF); break;
        case 5: taken = f(PF); break;
        case 6: { expr sf = read_flag(SF); taken = sf != read_flag(OF); break; }
        case 7: { expr zf = f(ZF); expr sf = read_flag(SF); taken = zf || sf != read_flag(OF); break; }
        }
        return j.condition % 2 ? !taken : taken;
    }
    return fail("no encoding for the jump " + m), no;
}

}  // namespace

Semantics::Semantics(z3::context& ctx) : ctx_(ctx) {}

State Semantics::initial(const std::string& prefix) {
    static const char* const reg_names[REG_COUNT] = {"AX", "CX", "DX", "BX", "SP", "BP",
                                                     "SI", "DI", "ES", "CS", "SS", "DS"};
    // Each part is a free constant, so the state stands for any machine state until facts narrow
    // it. The registers are appended in index order. The flags start out defined, and `ok` starts
    // out true.
    State s{{}, {}, {}, ctx_.constant((prefix + "mem").c_str(),
                                      ctx_.array_sort(ctx_.bv_sort(20), ctx_.bv_sort(8))),
            ctx_.bool_val(true)};
    for (const char* name : reg_names) s.reg.push_back(ctx_.bv_const((prefix + name).c_str(), 16));
    for (const char* name : flag_names) {
        s.flag.push_back(ctx_.bv_const((prefix + name).c_str(), 1));
        s.flag_defined.push_back(ctx_.bool_val(true));
    }
    return s;
}

std::string Semantics::step(State& state, const std::string& line) { return step_under(state, line, nullptr); }

// `guard` makes only the stores conditional; registers, flags and `ok` change regardless. A caller
// with several paths must merge those parts itself, as run() does at labels.
std::string Semantics::step_under(State& state, const std::string& line, const z3::expr* guard) {
    Instruction ins;
    std::string why;
    if (!split_line(line, ins, why)) return why;
    Machine machine(*this, state, guard);
    return machine.run(ins);
}

z3::expr Semantics::branch_taken(State& state, const std::string& line, std::string* reason) {
    Instruction ins;
    std::string why;
    Machine machine(*this, state);
    z3::expr taken = ctx_.bool_val(false);
    if (!split_line(line, ins, why)) {
        // Failures found outside the Machine are put into its `reason` too, so one assignment at
        // the end reports them all. The returned condition is then plain false and must not be
        // used.
        machine.reason = why;
    } else if (ins.mnemonic.empty()) {
        machine.reason = "no jump in \"" + line + "\"";
    } else {
        taken = machine.branch(ins);
    }
    if (reason) *reason = machine.reason;
    return taken;
}

// The jump target of a jump line ("L1", "SHORT L1").
std::string jump_target(const Instruction& ins) {
    if (ins.operands.size() != 1) return "";
    std::string t = ins.operands[0];
    for (const char* distance : {"SHORT ", "NEAR "})
        if (starts_with(t, distance)) t = trim(t.substr(std::string(distance).size()));
    return t;
}

// Encodes a window that may hold forward jumps to its own labels. Since a jump back is refused,
// one pass from top to bottom covers every path and needs no loop bound.
std::string Semantics::run(State& state, const std::vector<std::string>& lines) {
    std::vector<Instruction> window(lines.size());
    std::map<std::string, size_t> labels;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        if (!split_line(lines[i], window[i], why)) return why;
        // The labels are collected before any line is encoded, so that a jump can tell whether its
        // target lies further down.
        if (!window[i].label.empty()) labels[window[i].label] = i;
    }
    // One state runs down the window, its stores made conditional on the
    // path being live; a path that jumps to a label further down waits
    // there (its registers and flags; memory is the shared chain).
    std::map<std::string, std::pair<z3::expr, State>> pending;
    z3::expr live = ctx_.bool_val(true);
    for (size_t i = 0; i < window.size(); ++i) {
        const Instruction& ins = window[i];
        if (!ins.label.empty()) {
            auto arrived = pending.find(ins.label);
            if (arrived != pending.end()) {
                // The running memory already holds the stores of every path under their guards,
                // including those made before the jump. It is saved around merge(), which would
                // otherwise bring back the older memory stored with the waiting path.
                z3::expr memory = state.memory;
                state = merge(arrived->second.first, arrived->second.second, state);
                state.memory = memory;
                live = live || arrived->second.first;
                pending.erase(arrived);
            }
        }
        // Other lines run under `live`. That includes the LOOP instructions, which Machine::run
        // refuses, so only J mnemonics need a target here.
        if (ins.mnemonic.empty() || ins.mnemonic[0] != 'J') {
            std::string why = step_under(state, lines[i], &live);
            if (!why.empty()) return why;
            continue;
        }
        std::string target = jump_target(ins);
        auto at = labels.find(target);
        if (at == labels.end() || at->second <= i)
            return "a jump out of the window or backwards: " + lines[i];
        std::string why;
        // A JMP needs no flags. For the others branch_taken may lower `ok` in `state`, and this
        // happens before the state is copied for the target, so both paths carry the requirement.
        z3::expr taken = ins.mnemonic == "JMP" ? ctx_.bool_val(true) : branch_taken(state, lines[i], &why);
        if (!why.empty()) return why;
        z3::expr jumps = live && taken;
        auto waiting = pending.find(target);
        if (waiting == pending.end()) {
            pending.emplace(target, std::make_pair(jumps, state));
        } else {
            // When several jumps aim at one label, their states are folded into one waiting entry:
            // the newest where its jump is taken, the earlier ones elsewhere. Its condition
            // becomes the OR of them.
            waiting->second.second = merge(jumps, state, waiting->second.second);
            waiting->second.first = waiting->second.first || jumps;
        }
        // After a JMP nothing is live, yet the next lines are still encoded. Their stores have no
        // effect, and at the label the merge picks the state that jumped there.
        live = live && !taken;
    }
    return "";
}

z3::expr Semantics::value(const State& state, const std::string& operand, int bits, std::string* reason) {
    // Works on a copy, so reading an operand for a fact leaves the caller's state alone. On
    // failure the result is a zero of the asked width, and only `reason` tells it from a real
    // zero.
    State copy = state;
    Machine machine(*this, copy);
    z3::expr zero = ctx_.bv_val(0, static_cast<unsigned>(bits));
    std::optional<Opnd> o = machine.operand(operand);
    z3::expr v = zero;
    if (o) {
        if (bits != 8 && bits != 16) machine.reason = "a value of " + std::to_string(bits) + " bits";
        else v = machine.read(*o, bits);
    }
    if (reason) *reason = machine.reason;
    return machine.reason.empty() ? v : zero;
}

// The same name gives the same unknown in every window encoded with this object. Nothing says that
// two names have different offsets, so a proof holds for any placement of the data.
z3::expr Semantics::symbol(const std::string& name) {
    auto found = symbols_.find(name);
    if (found != symbols_.end()) return found->second;
    z3::expr offset = ctx_.bv_const(("sym_" + name).c_str(), 16);
    symbols_.emplace(name, offset);
    return offset;
}

z3::expr Semantics::load8(const State& state, const z3::expr& segment, const z3::expr& offset) {
    // Segment times 16 plus offset, in 20 bits: 1234H:0010H gives 12350H. The sum wraps at one
    // megabyte, so FFFFH:0010H is address 0, and two different segment and offset pairs can meet
    // at one byte.
    z3::expr physical = z3::concat(segment, ctx_.bv_val(0, 4)) + z3::zext(offset, 4);
    return z3::select(state.memory, physical);
}

z3::expr Semantics::load16(const State& state, const z3::expr& segment, const z3::expr& offset) {
    return z3::concat(load8(state, segment, offset + 1), load8(state, segment, offset));
}

z3::expr Semantics::fresh(const std::string& what, unsigned bits) {
    // The running number makes each name new within this object, so undefined values in the input
    // and output windows stay independent of each other.
    return ctx_.bv_const(("undef_" + what + "_" + std::to_string(fresh_count_++)).c_str(), bits);
}

}  // namespace tpx::prove
