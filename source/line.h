// Line records: one parsed line of the code segment.
//
// A record is one heap block holding the fields below and, directly after
// them, the line's own text.  The parser cuts that text in place with NULs;
// every text field points into it or at a fixed text (`empty_text`, an
// annotation, "_CALL", "_RET", "0").  Emptiness is tested by the first
// character.  Records form a singly linked list in source order.
#pragma once

#include <cstdint>

namespace tpx {

struct SourceModel;
struct Opcode;
struct RegisterRecord;

// ---- operand flag bits ----------------------------------------------------
constexpr uint16_t OPND_ACC     = 0x0001;  // AH AL AX DH DL DX
constexpr uint16_t OPND_BASEIDX = 0x0002;  // BX SI DI
constexpr uint16_t OPND_SEGREG  = 0x0004;  // ES DS SS CS
constexpr uint16_t OPND_BYTE    = 0x0008;  // 8-bit operand
constexpr uint16_t OPND_SI      = 0x0010;  // address uses SI
constexpr uint16_t OPND_DI      = 0x0020;
constexpr uint16_t OPND_BX      = 0x0040;
constexpr uint16_t OPND_BP      = 0x0080;
constexpr uint16_t OPND_ES      = 0x0100;  // "ES:" prefix
constexpr uint16_t OPND_NONE    = 0x0800;  // absent operand
constexpr uint16_t OPND_ZERO    = 0x1000;  // the number 0
constexpr uint16_t OPND_CONST   = 0x2000;  // fixed at assembly time
constexpr uint16_t OPND_ADDR    = 0x4000;  // address form
constexpr uint16_t OPND_VALUE   = 0x8000;  // memory operand or number

// The three top bits give the operand kind.
constexpr uint16_t KIND_MASK     = 0xE000;
constexpr uint16_t KIND_MEMORY   = 0x8000;
constexpr uint16_t KIND_NUMBER   = 0xA000;
constexpr uint16_t KIND_ADDRCONST = 0x6000;
constexpr uint16_t KIND_REGADDR  = 0x4000;

constexpr uint16_t OPND_ADDRESS_REGS = OPND_SI | OPND_DI | OPND_BX | OPND_BP;

// The operand flags (or a register's content flags) give this kind.
inline bool has_kind(uint16_t flags, uint16_t kind) { return (flags & KIND_MASK) == kind; }

// ---- mark word ------------------------------------------------------------
constexpr uint16_t READS_AX  = 0x0001;
constexpr uint16_t READS_BX  = 0x0002;
constexpr uint16_t READS_CX  = 0x0004;
constexpr uint16_t READS_DX  = 0x0008;
constexpr uint16_t READS_SI  = 0x0010;
constexpr uint16_t READS_DI  = 0x0020;
constexpr uint16_t READS_ES  = 0x0040;
constexpr uint16_t WRITES_AX = 0x0080;
constexpr uint16_t WRITES_BX = 0x0100;
constexpr uint16_t WRITES_CX = 0x0200;
constexpr uint16_t WRITES_DX = 0x0400;
constexpr uint16_t WRITES_SI = 0x0800;
constexpr uint16_t WRITES_DI = 0x1000;
constexpr uint16_t WRITES_ES = 0x2000;
constexpr uint16_t MARK_CLEANED = 0x4000;
constexpr uint16_t MARK_WARNING = 0x8000;
constexpr int WRITES_SHIFT = 7;

extern const char empty_text[];

struct Operand {
    const char* text = empty_text;
    uint16_t flags = 0;
    // Characters of the text; wide, so that an operand of any length is
    // written out whole (the expected input's operands are short).
    uint32_t length = 0;
    RegisterRecord* reg = nullptr;
};

struct Line {
    Line* next;
    uint16_t marks;
    uint64_t sequence;  // creation number; wide so that it never repeats
    const char* label;
    const char* mnemonic;
    const Opcode* opcode;
    Operand operand1;
    Operand operand2;
    const char* operand3;
    const char* comment;
    // The line's own label while a warning annotation stands in its place.
    const char* warned_label;
    char* text() { return reinterpret_cast<char*>(this + 1); }
};

// Fills every field of a record whose next, sequence and text are set.
void parse_line(SourceModel& run, Line* line);
// Sets the descriptor's flags; may rewrite its text and length.
void classify_operand(SourceModel& run, Line* line, Operand* d);
void mark_reads(SourceModel& run, Line* line);
void mark_writes(SourceModel& run, Line* line);

// The part of an operand text that names the address.
const char* address_part(const char* text);
// Allocates size characters holding the first size-1 of text and a NUL.
char* copy_text(SourceModel& run, const char* text, int size);

// Makes a record (heap block) for the text, with the next sequence number,
// parsed.  `extra` is room for later growth of the text.
Line* make_line(SourceModel& run, const char* text, int length);

inline bool is_dead(const Line* l) { return l->label[0] == ';'; }
// Code written by hand (a lower-case mnemonic): passed through untouched.
inline bool is_hand_written(const Line* l) { return l->mnemonic[0] >= 'a' && l->mnemonic[0] <= 'z'; }

}  // namespace tpx
