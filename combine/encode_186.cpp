// 80186 instructions written as data bytes.
//
// Runs inside the writing of a record, after dead records are dropped and
// before the output text is built: it points the record's label, mnemonic
// and operand fields at texts that make the ordinary output text the byte
// lines ("\r\n" inside a field starts a new output line).  Relies on the
// parser's operand flags (size, address registers, the ES prefix moved to
// the front of the text) and on `number_value`.
//
//   SHL AX,3            ->   DB 193,224 / DB 3
//   SHR BYTE [BP-2],2   ->   DB 192,110 / DB -2 / DB 2
//   IMULI AX,BX,10      ->   DB 107,195 / DB 10
//   PUSH 1000           ->   DB 104 / DW 1000
//   ENTER 300,0         ->   DB 200,44,1,0
#include "combine/encode_186.h"

#include <cstring>
#include <string>

#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

constexpr char BYTE_LINE[] = "DB";
constexpr char ES_PREFIX_LINE[] = "DB 38 ; ES:\r\n DB";
constexpr char LEAVE_OPCODE[] = "201";
constexpr char ENTER_OPCODE[] = "200";
constexpr char ENTER_LEVEL[] = ",0";
constexpr char IMULI_BYTE[] = "107";
constexpr char IMULI_WORD[] = "105";
constexpr char PUSH_BYTE[] = "106";
constexpr char PUSH_WORD[] = "DB 104\r\n DW";
constexpr char NEXT_BYTE_LINE[] = "\r\n DB ";
constexpr char NEXT_WORD_LINE[] = "\r\n DW ";
constexpr char KEPT_INDENT[] = "  ";

constexpr int NO_CODE = -1;

// The processor's 3-bit register number, by register name.
struct RegisterCode {
    const char* name;
    int code;
};
constexpr RegisterCode register_codes[] = {
    {"AH", 4}, {"AL", 0}, {"AX", 0}, {"SI", 6}, {"DI", 7}, {"CH", 5}, {"CL", 1}, {"CX", 1},
    {"BH", 7}, {"BL", 3}, {"BX", 3}, {"DH", 6}, {"DL", 2}, {"DX", 2}, {"SP", 4}, {"BP", 5},
};

int register_code(const Operand& d) {
    if (d.length != 2) return NO_CODE;
    for (const RegisterCode& r : register_codes)
        if (d.text[0] == r.name[0] && d.text[1] == r.name[1]) return r.code;
    return NO_CODE;
}

// The r/m field of a memory operand, from the registers inside its address.
int addressing_code(uint16_t flags) {
    switch (flags & OPND_ADDRESS_REGS) {
        case 0: return 6;  // a direct address
        case OPND_BX: return 7;
        case OPND_BP: return 6;
        case OPND_SI: return 4;
        case OPND_SI | OPND_BX: return 0;
        case OPND_SI | OPND_BP: return 2;
        case OPND_DI: return 5;
        case OPND_DI | OPND_BX: return 1;
        case OPND_DI | OPND_BP: return 3;
        default: return NO_CODE;
    }
}

bool is_register_operand(const Operand& d) { return d.reg != nullptr; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_number_char(char c) { return is_digit(c) || (c >= 'A' && c <= 'F') || c == 'H'; }

// A number written in plain decimal, with or without a leading minus.
bool is_plain_decimal(const char* t, int n) {
    int i = (n > 0 && t[0] == '-') ? 1 : 0;
    if (i == n) return false;
    for (; i < n; ++i)
        if (!is_digit(t[i])) return false;
    return true;
}

std::string decimal(int v) { return std::to_string(v); }

// A constant for a DB line: kept as written when it is decimal, else the
// value's low byte as a signed decimal (0FF80H is written -128).
std::string byte_constant(const char* t, int n) {
    if (is_plain_decimal(t, n)) return std::string(t, static_cast<size_t>(n));
    return decimal(static_cast<int8_t>(number_value(t, n) & 0xFF));
}

// The text of the address: after the size keyword (and after an ES prefix
// that stands in front of it).
const char* address_text(const char* t) {
    const char* blank = std::strchr(t, ' ');
    if (blank) return blank + 1;
    const char* colon = std::strchr(t, ':');
    return colon ? colon + 1 : t;
}

// One signed number inside the brackets, read from its first digit.
struct Displacement {
    bool negative;
    int value;  // magnitude
};

// The numbers inside the brackets of t, in order (at most a few).
int bracket_numbers(const char* t, Displacement* out, int capacity) {
    int count = 0;
    const char* open = std::strchr(t, '[');
    if (!open) return 0;
    for (const char* p = open + 1; *p; ++p) {
        if (*p == ']') {
            const char* next = std::strchr(p, '[');
            if (!next) break;
            p = next;
            continue;
        }
        if (!is_digit(*p) || is_number_char(p[-1])) continue;
        const char* end = p;
        while (is_number_char(*end)) ++end;
        if (count < capacity) {
            int magnitude = static_cast<uint16_t>(number_value(p, static_cast<int>(end - p)));
            out[count++] = {p[-1] == '-', magnitude};
        }
        p = end - 1;
    }
    return count;
}

// Mode field of a memory operand (3 for a register).
int operand_mode(const Operand& d) {
    if (is_register_operand(d)) return 3;
    if (!std::strchr(d.text, '[')) return 0;
    // A direct address with a displacement (WORD _x_[2]) is still mode 0:
    // mode 2 with code 6 would be [BP+disp16] in the stack segment.
    if (!(d.flags & OPND_ADDRESS_REGS)) return 0;
    if (address_text(d.text)[0] != '[') return 2;
    Displacement numbers[8];
    int n = bracket_numbers(d.text, numbers, 8);
    if (n == 0) return (d.flags & OPND_ADDRESS_REGS) == OPND_BP ? 1 : 0;
    int value = numbers[0].value;
    if (n > 1) {
        int sum = 0;
        for (int i = 0; i < n; ++i) sum += numbers[i].negative ? -numbers[i].value : numbers[i].value;
        value = sum < 0 ? -sum : sum;
    }
    return value <= 127 ? 1 : 2;
}

// The displacement of a memory operand: the name before the brackets, what
// follows the last bracket, then each number inside the brackets with its
// sign.  [BP-6] gives -6, WORD _x_[BX+2] gives _x_+2, WORD _x_ gives _x_.
std::string displacement_text(const Operand& d) {
    const char* a = address_text(d.text);
    const char* open = std::strchr(a, '[');
    if (!open) return a;
    std::string out(a, static_cast<size_t>(open - a));
    const char* close = std::strrchr(a, ']');
    if (close) out += close + 1;
    Displacement numbers[8];
    int n = bracket_numbers(a, numbers, 8);
    for (int i = 0; i < n; ++i) {
        out += numbers[i].negative ? '-' : '+';
        out += decimal(numbers[i].value);
    }
    if (out.empty()) return "0";  // [BP] is written [BP+0]
    return out;
}

// The line after the address byte that holds the displacement, if any.
std::string displacement_line(const Operand& d, int mode) {
    if (mode == 1) return NEXT_BYTE_LINE + displacement_text(d);
    if (mode == 2) return NEXT_WORD_LINE + displacement_text(d);
    if (mode == 0 && !(d.flags & OPND_ADDRESS_REGS)) return NEXT_WORD_LINE + displacement_text(d);
    return "";
}

// The r/m field and mode of an operand; false when it has no encoding.
bool modrm_of(const Operand& d, int& mode, int& rm) {
    mode = operand_mode(d);
    rm = mode == 3 ? register_code(d) : addressing_code(d.flags);
    return rm != NO_CODE;
}

// ---- eligibility ----------------------------------------------------------

bool is_shift(const Opcode* op) {
    return is_opcode(op, OP_SHL) || is_opcode(op, OP_SHR) || is_opcode(op, OP_SAR) ||
           is_opcode(op, OP_ROL) || is_opcode(op, OP_ROR);
}

bool pushes_constant(const Line* l) {
    const Operand& d = l->operand1;
    if (!is_opcode(l->opcode, OP_PUSH) || is_register_operand(d)) return false;
    bool address_constant = (d.flags & OPND_ADDR) && (d.flags & OPND_CONST);
    bool number = (d.flags & OPND_VALUE) && (d.flags & OPND_CONST);
    return address_constant || number;
}

bool shifts_by_count(const Line* l) {
    const Operand& count = l->operand2;
    if (!is_shift(l->opcode) || is_register_operand(count) || !count.text[0]) return false;
    return !(count.length == 1 && count.text[0] == '1');
}

bool is_eligible(const Line* l) {
    if (is_dead(l) || !l->opcode) return false;
    return is_opcode_186(l->opcode, OP_ENTER) || is_opcode_186(l->opcode, OP_LEAVE) ||
           is_opcode_186(l->opcode, OP_IMULI) || pushes_constant(l) || shifts_by_count(l);
}

// ---- the forms ------------------------------------------------------------

std::string operand_string(const Operand& d) { return std::string(d.text, d.length); }

void keep_instruction_text(Line* l, Encoding186& s) {
    s.kept = KEPT_INDENT;
    s.kept += l->mnemonic;
    if (l->operand1.text[0]) s.kept += ' ' + operand_string(l->operand1);
    if (l->operand2.text[0]) s.kept += ',' + operand_string(l->operand2);
    if (l->operand3[0]) {
        s.kept += ',';
        s.kept += l->operand3;
    }
    l->comment = s.kept.c_str();
}

bool encode_leave(Line* l, Encoding186& s) {
    l->mnemonic = BYTE_LINE;
    s.op1 = LEAVE_OPCODE;
    s.op2.clear();
    return true;
}

bool encode_enter(Line* l, Encoding186& s) {
    uint16_t v = static_cast<uint16_t>(number_value(l->operand1.text, static_cast<int>(l->operand1.length)));
    l->mnemonic = BYTE_LINE;
    s.op1 = ENTER_OPCODE;
    s.op2 = decimal(v & 0xFF) + "," + decimal(v >> 8) + ENTER_LEVEL;
    return true;
}

// The pushed word of an address constant: OFFSET _t_ gives _t_; the
// segment half of a far pointer (@DWORD _p_+2) gives SEG _p_.
std::string pushed_address(const Operand& d) {
    std::string t = operand_string(d);
    if (t.compare(0, 7, "OFFSET ") == 0) return t.substr(7);
    if (t.compare(0, 7, "@DWORD ") == 0) {
        std::string name = t.substr(7);
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "+2") == 0)
            return "SEG " + name.substr(0, name.size() - 2);
        return name;
    }
    return t;  // SEG _x_: the assembler writes the segment word itself
}

bool encode_push(Line* l, Encoding186& s) {
    const Operand& d = l->operand1;
    int n = static_cast<int>(d.length);
    if (d.flags & OPND_ADDR) {
        l->mnemonic = PUSH_WORD;
        s.op1 = pushed_address(d);
        s.op2.clear();
        return true;
    }
    int v = number_value(d.text, n);
    if (v >= -128 && v <= 127) {
        l->mnemonic = BYTE_LINE;
        s.op1 = PUSH_BYTE;
        s.op2 = byte_constant(d.text, n);
    } else {
        l->mnemonic = PUSH_WORD;
        s.op1 = operand_string(d);
        s.op2.clear();
    }
    return true;
}

bool encode_shift(Line* l, Encoding186& s, int operation) {
    const Operand& target = l->operand1;
    const Operand& count = l->operand2;
    int mode = 0, rm = 0;
    if (!modrm_of(target, mode, rm)) return false;
    l->mnemonic = (target.flags & OPND_ES) ? ES_PREFIX_LINE : BYTE_LINE;
    s.op1 = (target.flags & OPND_BYTE) ? "192" : "193";
    s.op2 = decimal(mode * 64 + operation * 8 + rm);
    if (mode != 3) s.op2 += displacement_line(target, mode);
    s.op2 += NEXT_BYTE_LINE + byte_constant(count.text, static_cast<int>(count.length));
    return true;
}

int shift_operation(const Opcode* op) {
    if (is_opcode(op, OP_SHL)) return 4;
    if (is_opcode(op, OP_ROL)) return 0;
    if (is_opcode(op, OP_ROR)) return 1;
    if (is_opcode(op, OP_SHR)) return 5;
    return 7;  // SAR
}

bool encode_imuli(Line* l, Encoding186& s) {
    const Operand& dest = l->operand1;
    const Operand& src = l->operand2;
    int reg = register_code(dest);
    int mode = 0, rm = 0;
    if (reg == NO_CODE || !modrm_of(src, mode, rm)) return false;
    const char* k = l->operand3;
    int kn = static_cast<int>(std::strlen(k));
    int v = number_value(k, kn);
    l->mnemonic = (src.flags & OPND_ES) ? ES_PREFIX_LINE : BYTE_LINE;
    s.op2 = decimal(mode * 64 + reg * 8 + rm);
    if (mode != 3) s.op2 += displacement_line(src, mode);
    if (v >= -128 && v <= 127) {
        s.op1 = IMULI_BYTE;
        s.op2 += NEXT_BYTE_LINE + byte_constant(k, kn);
    } else {
        s.op1 = IMULI_WORD;
        s.op2 += NEXT_WORD_LINE + std::string(k);
    }
    return true;
}

bool encode_by_instruction(Line* l, Encoding186& s) {
    const Opcode* op = l->opcode;
    if (is_opcode_186(op, OP_LEAVE)) return encode_leave(l, s);
    if (is_opcode_186(op, OP_ENTER)) return encode_enter(l, s);
    if (is_opcode_186(op, OP_IMULI)) return encode_imuli(l, s);
    if (is_opcode(op, OP_PUSH)) return encode_push(l, s);
    return encode_shift(l, s, shift_operation(op));
}

void point_operand(Operand& d, const std::string& text) {
    d.text = text.c_str();
    d.length = static_cast<uint32_t>(text.size());
}

}  // namespace

void encode_80186(Line* line, Encoding186& scratch) {
    if (!is_eligible(line)) return;
    // An operand the processor cannot address (a segment register, an
    // address through two base registers) keeps its instruction text.
    Line original = *line;
    keep_instruction_text(line, scratch);
    if (!encode_by_instruction(line, scratch)) {
        *line = original;
        return;
    }
    if (line->label[0]) {
        scratch.label = std::string(line->label) + "\r\n";
        line->label = scratch.label.c_str();
    }
    point_operand(line->operand1, scratch.op1);
    point_operand(line->operand2, scratch.op2);
    line->operand3 = empty_text;
}

}  // namespace tpx
