// The line parser, the operand classifier and the read and write marks.
//
// The parser cuts the line's own text in place: NULs go over the separators
// and every field points into the text or at a fixed text.  Only the space
// counts as a blank; tabs became spaces when the line was read.
#include "source/line.h"

#include <cstring>
#include <new>

#include "source/model.h"
#include "source/register_table.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

// Turns the text of one assembly line into a record of text pointers, operand flags and register
// marks. make_line allocates the record with the text behind it and calls parse_line, which splits
// off comment and label, looks up the mnemonic, splits the operands, classifies them and last
// marks the registers read and written. That order is needed: the marks use the opcode, the
// operand registers and the operand flags, and a number as operand 2 takes its width from operand
// 1. A mnemonic without an opcode entry keeps its operands as one uncut text and gets no marks.
const char empty_text[] = "";

namespace {

const char call_text[] = "_CALL";
const char ret_text[] = "_RET";
const char zero_text[] = "0";

bool is_op(const Line* line, IntegerOpcode op) { return is_opcode(line->opcode, op); }

// At the end of the text the result is the NUL itself, so the next step finds an empty text and
// does not run past the end.
char* cut_at_blank(char* p) {
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = '\0';
    return p;
}

// ---- parse_line steps -------------------------------------------------------

void clear_fields(Line* line) {
    line->marks = 0;
    line->opcode = nullptr;
    line->label = empty_text;
    line->mnemonic = empty_text;
    line->operand1 = Operand{};
    line->operand2 = Operand{};
    line->operand3 = empty_text;
    line->comment = empty_text;
    line->warned_label = empty_text;
}

// Returns false for a comment-only line (its label is then set).
bool split_comment(Line* line) {
    char* text = line->text();
    if (!std::strchr(text, ';')) return true;  // most lines: no comment, whatever the quotes
    // Each apostrophe flips the state, so a ';' inside quotes is passed over: in "DB 'a;b' ;x"
    // only the last one starts the comment. A doubled apostrophe flips twice and changes nothing.
    bool quote = false;
    for (char* p = text;; ++p) {
        while (*p && *p != ';' && *p != '\'') ++p;
        if (!*p) return true;
        if (*p == '\'') {
            quote = !quote;
            continue;
        }
        if (quote) continue;
        if (*skip_blanks(text) == ';') {  // nothing but blanks before it
            // The label then starts with ';', so is_dead holds for the line and write_line drops
            // it unless SW_C is on.
            line->label = p;
            return false;
        }
        *p = '\0';
        line->comment = p + 1;
        return true;
    }
}

// Near and far forms get one name and one opcode entry, so later code need not tell them apart.
// RET belongs to SW_B off and LRET to SW_B on; the other pairing is reported and ends in
// show_settings_and_exit. CALL and LCALL are taken with either setting.
void replace_call_or_return(SourceModel& run, Line* line) {
    const char* m = line->mnemonic;
    if (same_text(m, "CALL") || same_text(m, "LCALL")) {
        line->mnemonic = call_text;
        line->opcode = opcode_entry(OP_CALL);
    } else if (same_text(m, "RET")) {
        if (run.on(SW_B)) {
            console_text(run, "\r\n*** Wrong option: +B, Input is SMALL case ***\a\r\n");
            show_settings_and_exit(run, 255);
        }
        line->mnemonic = ret_text;
        line->opcode = opcode_entry(OP_RET);
    } else if (same_text(m, "LRET")) {
        if (!run.on(SW_B)) {
            console_text(run, "\r\n*** Wrong option: -B, Input is LARGE case ***\a\r\n");
            show_settings_and_exit(run, 255);
        }
        line->mnemonic = ret_text;
        line->opcode = opcode_entry(OP_RET);
    } else {
        line->opcode = lookup_opcode(run, m);
    }
}

void split_operands(char* field, Line* line) {
    int n = trim_length(field, static_cast<int>(std::strlen(field)));
    if (n == 0) return;
    line->operand1.text = field;
    char* comma = std::strchr(field, ',');
    if (comma) {
        *comma = '\0';
        char* second = skip_blanks(comma + 1);
        line->operand2.text = second;
        char* comma2 = std::strchr(second, ',');
        if (comma2) {
            *comma2 = '\0';
            // Whatever follows the second comma stays in one piece: "1,2,3,4" gives "3,4" as
            // operand 3.
            char* third = comma2 + 1;
            trim_length(third, static_cast<int>(std::strlen(third)));
            line->operand3 = third;
        }
    }
    for (Operand* d : {&line->operand1, &line->operand2}) {
        // An absent operand points at the constant empty_text, which must not be trimmed in place.
        if (d->text[0] == '\0') continue;
        char* t = const_cast<char*>(d->text);
        d->length = static_cast<uint32_t>(trim_length(t, static_cast<int>(std::strlen(t))));
    }
}

void find_registers(SourceModel& run, Line* line) {
    for (Operand* d : {&line->operand1, &line->operand2})
        if (d->length == 2) d->reg = lookup_register(run, d->text);
}

// ---- classify_operand steps -------------------------------------------------

// Moves "XX:" to the front; returns the text after the prefix (or the whole
// text when there is none) and sets OPND_ES.
char* move_segment_prefix(char* text, uint16_t& flags) {
    // "WORD PTR ES:[BX]" becomes "ES:WORD PTR [BX]": the 9 characters before the prefix move up by
    // 3 and the length stays the same. The prefix is saved first because the move may overwrite
    // it, and the ranges may overlap, hence memmove.
    char* colon = std::strchr(text, ':');
    if (!colon || colon - text < 2) return text;
    char prefix[3] = {colon[-2], colon[-1], ':'};
    size_t before = static_cast<size_t>(colon - 2 - text);
    std::memmove(text + 3, text, before);
    std::memcpy(text, prefix, 3);
    if (text[0] == 'E' && text[1] == 'S') flags |= OPND_ES;
    return text + 3;
}

// A register name counts only directly after '[', '+' or '-'. In "[BX+SI+4]" BX and SI are found,
// while "4]" is no register.
void mark_address_registers(SourceModel& run, const char* t, uint16_t& flags) {
    for (const char* p = t; *p; ++p) {
        if (*p != '[' && *p != '+' && *p != '-') continue;
        if (p[1] == '\0' || p[2] == '\0') continue;
        char name[3] = {p[1], p[2], '\0'};
        RegisterRecord* r = lookup_register(run, name);
        if (!r) continue;
        flags |= register_info(r).address_bit;
        p += 2;
    }
}

}  // namespace

void classify_operand(SourceModel& run, Line* line, Operand* d) {
    d->flags = 0;
    // The operand of REP is an instruction name; the first-letter test below would take STOSB for
    // an address.
    if (is_op(line, OP_REP)) return;
    if (d->text[0] == '\0') {
        d->flags = OPND_NONE;
        return;
    }
    if (d->reg) {
        d->flags = static_cast<uint16_t>(d->reg->flags & REG_CLASS_MASK);
        return;
    }
    uint16_t flags = 0;
    char* text = const_cast<char*>(d->text);
    char* t = move_segment_prefix(text, flags);
    mark_address_registers(run, t, flags);
    if (is_op(line, OP_LEA) || t[0] == '@') {
        flags |= OPND_ADDR;
        // With an address register the address is known only at run time, so "[BP-4]" is
        // KIND_REGADDR and a plain name KIND_ADDRCONST.
        if (!(flags & OPND_ADDRESS_REGS)) flags |= OPND_CONST;
        d->flags = flags;
        return;
    }
    // The first character after the prefix decides: "BYTE PTR [BX]" gives 0x8048, a KIND_MEMORY
    // byte operand using BX.
    char c = t[0];
    if (c == 'B') {
        flags |= OPND_VALUE | OPND_BYTE;
    } else if (c == 'W' || c == 'D' || c == 'Q') {
        flags |= OPND_VALUE;
    } else if (c == 'O' || c == 'S') {
        flags |= OPND_ADDR | OPND_CONST;
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
        flags |= OPND_VALUE | OPND_CONST;
        if (d == &line->operand2) flags |= line->operand1.flags & OPND_BYTE;
        // After this both "0000H" and "0" have the text "0", and the test below flags either as
        // OPND_ZERO.
        if (d->length == 5 && same_text(t, "0000H")) {
            d->text = zero_text;
            d->length = 1;
        }
        if (same_text(d->text, "0")) flags |= OPND_ZERO;
    } else {
        flags |= OPND_VALUE;
    }
    d->flags = flags;
}

void mark_reads(SourceModel& run, Line* line) {
    if (!line->opcode) return;
    uint16_t p = line->opcode->properties;
    RegisterRecord* r1 = line->operand1.reg;
    RegisterRecord* r2 = line->operand2.reg;
    // XOR of a register with itself gives 0 whatever it held, so it is no read; mark_writes counts
    // it as a write.
    if (is_op(line, OP_XOR) && r1 && r1 == r2) return;
    uint16_t m = 0;
    if (is_op(line, OP_CALL)) {
        // 0x007F is all seven READS bits. A name without the '_' gets WRITES bits in mark_writes
        // instead.
        if (line->operand1.text[0] == '_') m |= 0x007F;
    } else if (is_op(line, OP_RET)) {
        m |= READS_AX | READS_DX;
        if (run.on(SW_B)) m |= READS_SI | READS_ES;
        line->marks |= m;
        return;
    } else if (is_op(line, OP_DIV) || is_op(line, OP_IDIV)) {
        m |= (line->operand1.flags & OPND_BYTE) ? READS_AX : (READS_AX | READS_DX);
    } else if (is_op(line, OP_MUL) || is_op(line, OP_IMUL) || is_op(line, OP_CWD)) {
        m |= READS_AX;
    } else if (is_op(line, OP_REP)) {
        m |= READS_CX | READS_DI | READS_ES;
        m |= same_prefix(line->operand1.text, "MOVS", 4) ? READS_SI : READS_AX;
    } else if (is_op(line, OP_MOVSB) || is_op(line, OP_MOVSW)) {
        m |= READS_SI | READS_DI | READS_ES;
    } else if (is_op(line, OP_STOSB) || is_op(line, OP_STOSW)) {
        m |= READS_AX | READS_DI | READS_ES;
    }
    // Address registers are read even when the operand is the destination: MOV [BX],AX reads BX as
    // well as AX.
    uint16_t f = static_cast<uint16_t>(line->operand1.flags | line->operand2.flags);
    if (f & OPND_SI) m |= READS_SI;
    if (f & OPND_DI) m |= READS_DI;
    if (f & OPND_BX) m |= READS_BX;
    if (f & OPND_ES) m |= READS_ES;
    if (r2) m |= register_info(r2).reads_bit;
    if (r1) {
        uint16_t bit = register_info(r1).reads_bit;
        // A register that is only a destination is not read; one that is changed from its old
        // value is.
        if (p & OPC_READS1)
            m |= bit;
        else if ((p & OPC_WRITES1) && !(p & OPC_DEST1))
            m |= bit;
        else if (is_op(line, OP_OUT))
            m |= READS_DX;
    }
    line->marks |= m;
}

// A write mark means that the old value is replaced without being used. A word MUL therefore marks
// DX but not AX, which it also reads.
void mark_writes(SourceModel& run, Line* line) {
    if (!line->opcode) return;
    uint16_t p = line->opcode->properties;
    RegisterRecord* r1 = line->operand1.reg;
    RegisterRecord* r2 = line->operand2.reg;
    // The WRITES bits repeat the order of the READS bits 7 places higher: 0x0001 for AX becomes
    // 0x0080.
    auto writes_bit = [&](RegisterRecord* r) {
        return static_cast<uint16_t>(register_info(r).reads_bit
                                     << WRITES_SHIFT);
    };
    uint16_t m = 0;
    if (p & OPC_DEST1) {
        if (r1) m |= writes_bit(r1);
        if (is_op(line, OP_LES)) m |= WRITES_ES;
    } else if (is_op(line, OP_CALL)) {
        if (line->operand1.text[0] != '_') m |= 0x3F80;
    } else if (is_op(line, OP_RET)) {
        // These are the registers that mark_reads does not count as read by the return: BX, CX and
        // DI (0x1300), and with SW_B off SI and ES too (0x3B00).
        m |= run.on(SW_B) ? 0x1300 : 0x3B00;
    } else if (is_op(line, OP_MUL) || is_op(line, OP_IMUL)) {
        if (!(line->operand1.flags & OPND_BYTE)) m |= WRITES_DX;
    } else if (is_opcode_186(line->opcode, OP_IMULI)) {
        // With the same register as source the old value is needed, so it is not marked as
        // replaced.
        if (r1 && r2 != r1) m |= writes_bit(r1);
    } else if (is_op(line, OP_CWD)) {
        m |= WRITES_DX;
    } else if (is_op(line, OP_XOR) && r1 && r1 == r2) {
        m |= writes_bit(r1);
    }
    line->marks |= m;
}

void parse_line(SourceModel& run, Line* line) {
    clear_fields(line);
    if (!split_comment(line)) return;
    char* p = line->text();
    // Only a text in the first column is a label, and it keeps its colon: "L5: MOV AX,CX" gives
    // "L5:".
    if (*p != ' ' && *p != '\0') {
        line->label = p;
        p = cut_at_blank(p);
    }
    p = skip_blanks(p);
    line->mnemonic = p;
    p = skip_blanks(cut_at_blank(p));
    if (line->mnemonic[0] == '\0') {
        line->mnemonic = empty_text;
        return;
    }
    replace_call_or_return(run, line);
    if (!line->opcode) {
        line->operand1.text = p;
        line->operand1.length = static_cast<uint32_t>(std::strlen(p));
        return;
    }
    split_operands(p, line);
    find_registers(run, line);
    classify_operand(run, line, &line->operand1);
    classify_operand(run, line, &line->operand2);
    mark_reads(run, line);
    mark_writes(run, line);
}

// "ES:WORD PTR [BX]" and "ES:[BX]" both give "[BX]". The last blank is tried first, as it lies
// behind any prefix moved to the front.
const char* address_part(const char* text) {
    const char* blank = std::strrchr(text, ' ');
    if (blank) return blank + 1;
    const char* colon = std::strchr(text, ':');
    if (colon) return colon + 1;
    return text;
}

// The size counts the NUL and must be at least 1; a longer text is cut to size - 1 characters.
char* copy_text(SourceModel& run, const char* text, int size) {
    char* copy = static_cast<char*>(allocate(run, static_cast<size_t>(size)));
    int i = 0;
    for (; i < size - 1 && text[i]; ++i) copy[i] = text[i];
    copy[i] = '\0';
    return copy;
}

Line* make_line(SourceModel& run, const char* text, int length) {
    void* block = allocate(run, sizeof(Line) + static_cast<size_t>(length) + 1);
    Line* line = new (block) Line{};
    line->next = nullptr;
    line->sequence = run.next_sequence++;
    std::memcpy(line->text(), text, static_cast<size_t>(length));
    // The parser looks for the NUL to find the end, so it must be set before parse_line runs; the
    // given text need not have one.
    line->text()[length] = '\0';
    parse_line(run, line);
    return line;
}

}  // namespace tpx
