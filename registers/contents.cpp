// Register contents: what each register holds, and how an instruction
// changes that.
//
// A register is known (its content text is an operand whose value it holds
// at the current line), unknown, or undefined (nothing the code may rely on
// has been loaded since the last reset).  The operations here work on the
// twenty records of the run's register state and on the current-line
// context that the driver sets up: the opcode properties, the two operand
// descriptors (a register operand's flags refreshed from its record) and
// their register records.  Nothing allocates; every walk is one pass over
// the fifteen general registers AH ... ES in register order.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "registers/model.h"
#include "registers/contents.h"
#include "registers/predicates.h"
#include "source/editing.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

// Bits that two contents may differ in and still be the same content.
constexpr uint16_t NOT_COMPARED = REG_CLASS_MASK | REG_BARRIER;
// Address bits of a written operand that the memory-write test looks at.
constexpr uint16_t WRITE_ADDRESS_BITS = OPND_SI | OPND_DI | OPND_BX | OPND_ES;
constexpr uint16_t INDEX_ADDRESS_BITS = OPND_SI | OPND_DI | OPND_BX;

static_assert((REG_STATE_BITS & (REG_CLASS_MASK | KIND_MASK)) == 0);
static_assert(REG_UNKNOWN == OPND_NONE, "an absent operand reads as unknown");

bool known_number(uint16_t flags) { return known_state(flags) && has_kind(flags, KIND_NUMBER); }
// The memory kind: 0x8000 without 0x2000.
bool known_memory(uint16_t flags) {
    return known_state(flags) && (flags & OPND_VALUE) && !(flags & OPND_CONST);
}

// The address-use bit of the word register that i is or is a half of.
uint16_t own_address_bit(int i) { return register_table[register_table[i].whole].address_bit; }

// Undefined or unknown: the class bits and the one state bit, nothing else.
void make_state(RegisterModel& run, int i, uint16_t state) {
    record_at(run, i)->flags = static_cast<uint16_t>(register_table[i].class_bits | state);
}

void make_unknown(RegisterModel& run, int i) { make_state(run, i, REG_UNKNOWN); }

// A known content; false (and nothing copied) when the text does not fit.
bool store_text(RegisterRecord* r, const char* text, size_t n) {
    if (n > CONTENT_CAPACITY) return false;
    std::memmove(r->content_text, text, n);
    r->content_text[n] = '\0';
    r->content_length = static_cast<uint16_t>(n);
    return true;
}

// Register i becomes known as the unsigned decimal number v.
void store_number(RegisterModel& run, int i, uint16_t v) {
    char digits[6] = {};
    const char* first = decimal_into(v, digits + 4);
    RegisterRecord* r = record_at(run, i);
    store_text(r, first, std::strlen(first));
    uint16_t zero = v == 0 ? OPND_ZERO : 0;
    r->flags = static_cast<uint16_t>(register_table[i].class_bits | KIND_NUMBER | zero);
}

uint16_t low_byte_of(const RegisterRecord* r) {
    return static_cast<uint16_t>(number_value(r->content_text, r->content_length)) & 0xFF;
}

// ---- set_content, for a byte register and for a word register with halves --

// AH known as 1, then MOV AL,5: AX becomes «261».  Otherwise AX unknown.
void combine_halves(RegisterModel& run, int i, uint16_t flags) {
    int whole = register_table[i].whole;
    int high = register_table[whole].high;
    int low = register_table[whole].low;
    int other = i == high ? low : high;
    if (!known_number(record_at(run, other)->flags) || !known_number(flags)) {
        make_unknown(run, whole);
        return;
    }
    uint16_t value = static_cast<uint16_t>(low_byte_of(record_at(run, high)) * 256u +
                                           low_byte_of(record_at(run, low)));
    store_number(run, whole, value);
}

// One half of a word register gets a memory content.
void store_memory_half(RegisterModel& run, int i, const char* text, uint16_t flags) {
    RegisterRecord* r = record_at(run, i);
    if (!store_text(r, text, std::strlen(text))) {
        make_unknown(run, i);
        return;
    }
    r->flags = static_cast<uint16_t>(register_table[i].class_bits | (flags & ~REG_CLASS_MASK));
}

// MOV AX,1234   -> AH «4», AL «210»
// MOV AX,WORD _x_ -> AH «BYTE _x_[1]», AL «BYTE _x_»
void split_into_halves(RegisterModel& run, int i, const char* text, uint16_t flags) {
    int high = register_table[i].high;
    int low = register_table[i].low;
    if (known_number(flags)) {
        uint16_t v = static_cast<uint16_t>(number_value(text, static_cast<int>(std::strlen(text))));
        store_number(run, low, static_cast<uint16_t>(v & 0xFF));
        store_number(run, high, static_cast<uint16_t>(v >> 8));
        return;
    }
    if (known_memory(flags)) {
        const char* low_text = byte_form(run, text);
        int low_length = static_cast<int>(std::strlen(low_text));
        store_memory_half(run, low, low_text, flags);
        store_memory_half(run, high, displace_operand(run, low_text, low_length, 1, nullptr), flags);
        return;
    }
    forget_overlaps(run, record_at(run, i));
}

// ---- note_operand_write, for a memory operand -----------------------------

// Where G's content text is cut for the comparison: at its first "<".
int content_compare_length(const RegisterRecord* g) {
    const char* angle = std::strchr(g->content_text, '<');
    return angle ? static_cast<int>(angle - g->content_text) : g->content_length;
}

// The memory an operand names: the address with its final displacement
// taken off, the displacement, and the number of bytes.
//   «WORD _x_»     -> "_x_"     0  2      «BYTE _x_[1]» -> "_x_" 1 1
//   «WORD [BP-6]»  -> "[BP"    -6  2      «BYTE [BP-5]» -> "[BP" -5 1
//   «QWORD [BP-8]» -> "[BP"    -8  8      «WORD [DI]»   -> "[DI" 0 2
struct Extent {
    std::string_view base;
    int offset;
    int size;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The size keyword after the segment prefix gives the bytes; an operand
// without one is a byte or a word by its flags.
int operand_size(std::string_view operand, bool byte) {
    std::string_view t = operand.size() > 2 && operand[2] == ':' ? operand.substr(3) : operand;
    struct Keyword {
        std::string_view text;
        int size;
    } keywords[] = {{"BYTE ", 1}, {"WORD ", 2}, {"DWORD ", 4}, {"QWORD ", 8}, {"TBYTE ", 10}};
    for (const Keyword& k : keywords)
        if (t.substr(0, k.text.size()) == k.text) return k.size;
    return byte ? 1 : 2;
}

// As address_part: after the last blank, else after the first colon.
std::string_view address_of(std::string_view operand) {
    size_t blank = operand.rfind(' ');
    if (blank != std::string_view::npos) return operand.substr(blank + 1);
    size_t colon = operand.find(':');
    return colon != std::string_view::npos ? operand.substr(colon + 1) : operand;
}

Extent extent_of(std::string_view operand, bool byte) {
    std::string_view p = address_of(operand);
    Extent e{p, 0, operand_size(operand, byte)};
    if (p.empty() || p.back() != ']') return e;
    std::string_view q = p.substr(0, p.size() - 1);
    size_t start = q.size();
    while (start > 0 && is_digit(q[start - 1])) --start;
    if (start == q.size()) {
        e.base = q;
        return e;
    }
    uint16_t m = 0;
    for (size_t i = start; i < q.size(); ++i)
        m = static_cast<uint16_t>(m * 10u + static_cast<uint16_t>(q[i] - '0'));
    if (start > 0 && (q[start - 1] == '+' || q[start - 1] == '-')) {
        if (q[start - 1] == '-') m = static_cast<uint16_t>(0u - m);
        --start;
    }
    if (start > 0 && q[start - 1] == '[') --start;  // «_x_[1]» is "_x_" and 1
    e.base = q.substr(0, start);
    e.offset = static_cast<int16_t>(m);
    return e;
}

// Both name memory off the same base, and their bytes overlap.
// The content is taken up to its "<".
bool overlapping(const Operand* d, const RegisterRecord* g, bool g_byte) {
    Extent a = extent_of(std::string_view(d->text, d->length), (d->flags & OPND_BYTE) != 0);
    Extent b = extent_of(std::string_view(g->content_text, static_cast<size_t>(content_compare_length(g))),
                         g_byte);
    if (g_byte) b.size = 1;
    return a.base == b.base && a.offset < b.offset + b.size && b.offset < a.offset + a.size;
}

// The write of operand d changes the memory G's content was taken from:
// the two texts are equal (up to the "<" of the content), or the written
// bytes overlap those of the content.  So MOV WORD _x_,0 forgets AL
// «BYTE _x_» and AH «BYTE _x_[1]», MOV BYTE [BP-5],0 forgets AX
// «WORD [BP-6]», and FSTP QWORD [BP-8] forgets «WORD [BP-6]»; a store to
// «WORD [BP-2]» keeps «WORD [BP-4]».
bool overwrites_content(const Operand* d, const RegisterRecord* g, int g_index) {
    bool d_byte = (d->flags & OPND_BYTE) != 0;
    bool g_byte = is_byte_register(g_index);
    int m = content_compare_length(g);
    int d_length = static_cast<int>(d->length);
    int n = d_byte != g_byte ? (g_byte ? d_length : m) : (d_length > m ? d_length : m);
    if (same_prefix(d->text, g->content_text, n)) return true;
    return known_memory(g->flags) && overlapping(d, g, g_byte);
}

void forget_with_overlaps(RegisterModel& run, RegisterRecord* r) {
    forget_register(run, r);
    forget_overlaps(run, r);
}

// ---- the stack word a PUSH writes -------------------------------------------

// G's content was read through BP, or is an address formed from BP.
bool taken_through_bp(const RegisterRecord* g) {
    return is_known(g) && (g->flags & OPND_BP);
}

// The content is the memory word at [BP+offset] or overlaps it.  A content
// addressed through BP and an index register may be anywhere.
bool holds_stack_word(const RegisterRecord* g, int g_index, int offset) {
    if (!known_memory(g->flags)) return false;
    if (g->flags & INDEX_ADDRESS_BITS) return true;
    Operand word{};
    char text[24];
    std::snprintf(text, sizeof text, "WORD [BP%+d]", offset);
    word.text = text;
    word.length = static_cast<uint32_t>(std::strlen(text));
    word.flags = KIND_MEMORY | OPND_BP;
    return overlapping(&word, g, is_byte_register(g_index));
}

// ---- loads of DS ----------------------------------------------------------------

// DS still holds the data segment that the program started with.
bool holds_data_segment(const RegisterRecord* ds) {
    return known_state(ds->flags) && same_text(ds->content_text, "(DATA)");
}

// A memory content read through DS: no segment prefix (or "DS:") and not
// addressed through BP, whose memory is in the stack segment.
bool read_through_ds(const RegisterRecord* g) {
    if (!known_memory(g->flags)) return false;
    const char* t = g->content_text;
    if (t[0] && t[1] && t[2] == ':') return t[0] == 'D' && t[1] == 'S';
    return !(g->flags & OPND_BP);
}

// PUSH DS / MOV DS,WORD [BP+4] / MOV CX,WORD _x_ / POP DS: while DS names
// another segment, «WORD _x_» is other memory, so every content read
// through DS is forgotten when DS is loaded with anything but the data
// segment, and again when DS is restored from such a load.
void forget_data_segment_memory(RegisterModel& run) {
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        RegisterRecord* r = record_at(run, g);
        if (read_through_ds(r)) forget_with_overlaps(run, r);
    }
}

// MOV WORD [BX],AX: every register whose content that store may change is
// forgotten; numbers and address constants are never changed by a store.
void note_memory_write(RegisterModel& run, const Operand* d) {
    uint16_t a = d->flags & WRITE_ADDRESS_BITS;
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        RegisterRecord* r = record_at(run, g);
        if (r->flags & (REG_UNDEFINED | REG_UNKNOWN | OPND_CONST)) continue;
        if (overwrites_content(d, r, g)) {
            forget_with_overlaps(run, r);
            continue;
        }
        // Pointers never point to themselves: a store through SI does not
        // change the variable SI was loaded from.
        if (run.on(SW_P) && (a & own_address_bit(g))) continue;
        if ((r->flags & WRITE_ADDRESS_BITS) || (a & INDEX_ADDRESS_BITS))
            forget_with_overlaps(run, r);
    }
}

// ---- the registers an operand of the current line reads --------------------

bool is_second_operand(const RegisterModel& run, const Operand* d) { return d == run.current_op2; }

bool reads_operand(const RegisterModel& run, const Operand* d) {
    uint16_t p = run.current_props;
    if (is_second_operand(run, d)) return (p & OPC_READS2) != 0;
    // IMULI r,src,k writes r without reading it (its row carries no DEST1).
    if (is_opcode_186(run.current_opcode, OP_IMULI)) return false;
    bool read_and_written = (p & OPC_WRITES1) && !(p & OPC_DEST1);
    return read_and_written || (p & OPC_READS1);
}

// XOR r,r does not read r; XCHG of two registers is handled by its rule.
bool register_not_read(const RegisterModel& run) {
    bool both = run.op1_reg && run.op2_reg;
    if (is_opcode(run.current_opcode, OP_XOR) && both && run.op1_reg == run.op2_reg) return true;
    return is_opcode(run.current_opcode, OP_XCHG) && both;
}

// SUB CX,CX / SHL AX,CL leaves the flags of the SUB: a shift by a count of
// 0 changes no flag, so only a count known to be at least 1 (of the five
// bits the processor may use) makes the flags describe the result.
// The register whose value the zero and sign flags of the current line
// describe.  Every flag setter but TEST and CMP writes its first operand,
// so its flags describe that.  TEST AX,BX sets them from AX AND BX, which
// may be 0 when AX is not (AX = 1, BX = 2): they describe AX only for TEST
// AX,AX or for a mask that keeps every bit of AX (TEST AL,255).
RegisterRecord* flags_described(RegisterModel& run) {
    RegisterRecord* first = run.op1_reg;
    if (!is_opcode(run.current_opcode, OP_TEST) || !first) return first;
    if (run.op2_reg == first) return first;
    if (run.op2_reg || !has_kind(run.op2_flags, KIND_NUMBER)) return nullptr;
    uint16_t keep = is_byte_register(first) ? 0x00FF : 0xFFFF;
    uint16_t mask = static_cast<uint16_t>(number_value(run.op2_text, static_cast<int>(run.op2_length)));
    return (mask & keep) == keep ? first : nullptr;
}

bool shift_may_keep_flags(RegisterModel& run) {
    const Opcode* op = run.current_opcode;
    if (!is_opcode(op, OP_SHL) && !is_opcode(op, OP_SHR) && !is_opcode(op, OP_SAR)) return false;
    if (RegisterRecord* count = run.op2_reg) {
        if (!known_number(count->flags)) return true;
        return (number_value(count->content_text, count->content_length) & 31) == 0;
    }
    if (!has_kind(run.op2_flags, KIND_NUMBER)) return true;
    return (number_value(run.op2_text, static_cast<int>(run.op2_length)) & 31) == 0;
}

}  // namespace

// ---- the stack ------------------------------------------------------------------

void forget_stack_word(RegisterModel& run, int depth_known, int offset) {
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        RegisterRecord* r = record_at(run, g);
        if (!taken_through_bp(r)) continue;
        if (!depth_known || holds_stack_word(r, g, offset)) forget_with_overlaps(run, r);
    }
}

void forget_frame(RegisterModel& run) {
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        RegisterRecord* r = record_at(run, g);
        if (taken_through_bp(r)) forget_with_overlaps(run, r);
    }
}

// ---- comparisons ------------------------------------------------------------

int same_content(uint16_t flags_a, const char* text_a, uint16_t flags_b, const char* text_b) {
    if (!known_state(flags_a) || !known_state(flags_b)) return 0;
    if ((flags_a ^ flags_b) & ~NOT_COMPARED) return 0;
    return same_text(text_a, text_b);
}

int is_part(const RegisterRecord* a, const RegisterRecord* b) {
    if (!a || !b) return 0;
    if (a == b) return 1;
    // AX, BX, CX, DX and their halves AH AL, BH BL, CH CL, DH DL.
    if (a->name[1] != 'X' || b->name[0] != a->name[0]) return 0;
    return (b->name[1] == 'H' || b->name[1] == 'L') ? 1 : 0;
}

// ---- setting and forgetting ---------------------------------------------------

void set_content(RegisterModel& run, RegisterRecord* r, const char* text, uint16_t flags) {
    if (!r) return;
    int i = index_of(run, r);
    forget_register(run, r);
    // A content too long for the record leaves the register unknown.
    if (!store_text(r, text, std::strlen(text))) flags = REG_UNKNOWN;
    // A content addressed through the register itself names other memory
    // once the register is loaded (LES DI,ES:DWORD [BX] changes ES, so ES
    // cannot hold «ES:WORD [BX+2]»): the register is unknown.
    if (known_state(flags) && (flags & own_address_bit(i))) flags = REG_UNKNOWN;
    if (has_kind(flags, KIND_NUMBER) && same_text(r->content_text, "0")) flags |= OPND_ZERO;
    // A load makes the register's value one of this statement's, even when
    // its source (MOV CX,DX with DX loaded before the last LINE) carries the
    // barrier bit: the rules that take a register behind a barrier as free
    // would otherwise overwrite CX while a later line still reads it.
    flags &= static_cast<uint16_t>(~REG_BARRIER);
    if (flags & REG_UNKNOWN)
        make_unknown(run, i);
    else
        r->flags = static_cast<uint16_t>(register_table[i].class_bits | (flags & ~REG_CLASS_MASK));
    if (is_byte_register(i))
        combine_halves(run, i, flags);
    else if (has_halves(i))
        split_into_halves(run, i, r->content_text, flags);
    else if (i == R_DS && !holds_data_segment(r))
        forget_data_segment_memory(run);
}

// The register is forgotten, and so is every register whose content is
// addressed through it.  Loading ES also forgets every content that carries
// the "ES:" prefix: that operand now names other memory.  DS keeps its
// content (POP DS restores the data segment); when DS did not hold the data
// segment, the contents read through it go.
void forget_register(RegisterModel& run, RegisterRecord* r) {
    if (!r) return;
    int i = index_of(run, r);
    if (i == R_DS) {
        if (!holds_data_segment(r)) forget_data_segment_memory(run);
        return;
    }
    make_unknown(run, i);
    if (i == R_BL || i == R_BH) {
        i = R_BX;
        make_unknown(run, i);
    }
    if (!(register_table[i].class_bits & OPND_BASEIDX) && i != R_ES) return;
    uint16_t bit = register_table[i].address_bit;
    for (int g = 0; g < GENERAL_REGISTERS; ++g)
        if (record_at(run, g)->flags & bit) forget_register(run, record_at(run, g));
}

void forget_overlaps(RegisterModel& run, RegisterRecord* r) {
    if (!r) return;
    int i = index_of(run, r);
    if (is_byte_register(i)) {
        make_unknown(run, register_table[i].whole);
    } else if (has_halves(i)) {
        make_unknown(run, register_table[i].high);
        make_unknown(run, register_table[i].low);
    }
}

void note_operand_write(RegisterModel& run, const Operand* d) {
    if (!d) return;
    if (d->reg) {
        forget_with_overlaps(run, d->reg);
        return;
    }
    if (!d->text[0]) return;  // no operand, nothing written
    note_memory_write(run, d);
}

void note_writes(RegisterModel& run, int byte_operation) {
    uint16_t p = run.current_props;
    if (p & OPC_IMPL_AX) {
        make_unknown(run, R_AX);
        make_unknown(run, R_AH);
        make_unknown(run, R_AL);
    }
    if ((p & OPC_IMPL_DX) && (!byte_operation || is_opcode(run.current_opcode, OP_CWD))) {
        make_unknown(run, R_DX);
        make_unknown(run, R_DH);
        make_unknown(run, R_DL);
    }
    if (p & OPC_EXCHANGE) note_operand_write(run, run.current_op2);
    if (p & OPC_WRITES1) note_operand_write(run, run.current_op1);
    // LES loads ES with the segment word as well.
    if (is_opcode(run.current_opcode, OP_LES)) forget_register(run, record_at(run, R_ES));
}

// ---- resets -------------------------------------------------------------------

void reset_registers(RegisterModel& run, uint16_t a, uint16_t o) {
    for (int i : {R_AH, R_AL, R_AX, R_DH, R_DL, R_DX}) make_state(run, i, a);
    for (int i : {R_BH, R_BL, R_BX, R_CH, R_CL, R_CX, R_DI}) make_state(run, i, o);
    uint16_t big = run.on(SW_B) ? a : o;
    make_state(run, R_SI, big);
    make_state(run, R_ES, big);
    make_unknown(run, R_SP);
    make_unknown(run, R_BP);
    struct Fixed {
        int index;
        const char* text;
    } fixed[] = {{R_CS, "(CODE)"}, {R_DS, "(DATA)"}, {R_SS, run.on(SW_B) ? "(STAK)" : "(DATA)"}};
    for (const Fixed& f : fixed) {
        RegisterRecord* r = record_at(run, f.index);
        store_text(r, f.text, 6);
        r->flags = static_cast<uint16_t>(register_table[f.index].class_bits | KIND_ADDRCONST);
    }
    // Every register has lost its barrier bit with the states set above.
}

// LINE: known contents survive with the barrier bit; an unknown SI, DI, ES,
// or an unknown AX, BX, CX, DX whose halves are unknown too, becomes
// undefined.
void line_step(RegisterModel& run) {
    RegisterState& s = run.registers;
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        s.record[g].flags |= REG_BARRIER;
        if (!is_unknown(&s.record[g])) continue;
        if (has_halves(g)) {
            int high = register_table[g].high;
            int low = register_table[g].low;
            if (!is_unknown(&s.record[high]) || !is_unknown(&s.record[low])) continue;
            make_state(run, g, REG_UNDEFINED);
            make_state(run, high, REG_UNDEFINED);
            make_state(run, low, REG_UNDEFINED);
        } else if (g == R_SI || g == R_DI || g == R_ES) {
            make_state(run, g, REG_UNDEFINED);
        }
    }
}

// ---- undefined reads ----------------------------------------------------------

RegisterRecord* undefined_source(RegisterModel& run, const Operand* d) {
    if (!d || !d->text[0]) return nullptr;
    for (int i : {R_SI, R_DI, R_BX}) {
        RegisterRecord* r = record_at(run, i);
        if ((d->flags & register_table[i].address_bit) && is_undefined(r)) return r;
    }
    RegisterRecord* r = d->reg;
    if (!is_undefined(r)) return nullptr;
    if (register_not_read(run)) return nullptr;
    return reads_operand(run, d) ? r : nullptr;
}

void warn_undefined(RegisterModel& run, RegisterRecord* r) {
    if (!r || !run.current_line) return;
    annotate_warning(run.current_line, undefined_annotation(index_of(run, r)));
}

// ---- the flags tracker ----------------------------------------------------------

void track_flags(RegisterModel& run) {
    RegisterState& s = run.registers;
    uint16_t p = run.current_props;
    RegisterRecord* first = run.op1_reg;
    RegisterRecord* second = run.op2_reg;
    if (shift_may_keep_flags(run)) {
        s.flags_setter = 0;
        s.flags_register = nullptr;
        return;
    }
    if (p & (OPC_CARRY | OPC_FLAGS_LOST | OPC_ZFLAG)) {
        s.flags_setter = is_opcode(run.current_opcode, OP_CMP) ? 0 : p;
        s.flags_register = flags_described(run);
        return;
    }
    // A write to the tracked register, to its whole register or to one of
    // its halves changes the value the flags were set from: after XOR CX,CX
    // / MOV CL,BYTE _c_ the flags no longer describe CX.
    RegisterRecord* tracked = s.flags_register;
    auto overlaps = [tracked](const RegisterRecord* r) {
        return tracked && r && (is_part(tracked, r) || is_part(r, tracked));
    };
    bool changed = (overlaps(first) && (p & OPC_WRITES1)) ||
                   (overlaps(second) && (p & OPC_EXCHANGE)) ||
                   (overlaps(record_at(run, R_AX)) && (p & OPC_IMPL_AX)) ||
                   (overlaps(record_at(run, R_DX)) && (p & OPC_IMPL_DX));
    if (changed) s.flags_setter = 0;
}

}  // namespace tpx
