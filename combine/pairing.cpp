// Push-pop pairing: a PUSH whose value the in-line code of an expanded
// library call takes off the stack again with a POP becomes one MOV to the
// POP's destination, and a load that only fed such a PUSH is re-targeted to
// that destination; and the far-pointer push split of LES r,mem / PUSH ES /
// PUSH r.
//
//    PUSH WORD [BP+4]               ;        Instructions combined --> ...
//    _CALL _inb_          ->        ;         Instruction replaced --> ...
//    (POP DX, IN AL,DX ...)         MOV DX,WORD [BP+4]
//
// The search for the matching POP reads the lines after the PUSH through
// the call level of the input pipeline, so that the calls ahead are already
// expanded, and pairs inner PUSH/POP pairs first.  A value is never carried
// across a line that may change it, and a register or ES whose load goes is
// not read again.  Relies on the expansion's MARK_CLEANED, the pipeline's
// levels, the line editing primitives and the far-pointer form of the
// register model.
#include <string>

#include "combine/combine.h"
#include "combine/line_tests.h"
#include "registers/contents.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/text.h"

namespace tpx {

namespace {

// At most five PUSHes stand between a PUSH and its POP.
constexpr int PUSHES_LIMIT = 5;

int load_form(Run& run, Line* l);
int push_form(Run& run, Line* l);

std::string operand_text(const Operand& d) { return std::string(d.text, d.length); }

Line* next_expanded(Run& run, Line* l) { return next_line_via(run, l, LEVEL_EXPANDED); }

bool is_op(const Line* l, IntegerOpcode op) { return is_opcode(l->opcode, op); }
bool is_sp(Run& run, const RegisterRecord* r) { return r == record_at(run, R_SP); }
bool pushes(const Line* l, const RegisterRecord* r) {
    return l && is_op(l, OP_PUSH) && r && l->operand1.reg == r;
}
bool is_load(const Line* l) {
    return (is_op(l, OP_MOV) && l->operand1.reg) || is_op(l, OP_LEA) || is_op(l, OP_LES);
}
// Where the value on the stack stops being followed.
bool ends_search(const Line* m) {
    return m->label[0] || is_hand_written(m) || !m->opcode || is_op(m, OP_CALL) ||
           is_op(m, OP_JMP) || is_op(m, OP_RET);
}
bool is_general(Run& run, const RegisterRecord* r) {
    int i = index_of(run, r);
    return r && (i == R_AX || i == R_BX || i == R_CX || i == R_DX || i == R_SI || i == R_DI);
}

// ---- what a line writes ----------------------------------------------------------

// P writes the register `whole` (AX, BX, CX, DX, SI, DI, ES, DS, ...) or
// one of its bytes, named or implied.
bool writes_register(Run& run, const Line* p, int whole) {
    uint16_t props = p->opcode->properties;
    const RegisterRecord* w = record_at(run, whole);
    if ((props & OPC_WRITES1) && same_family(run, p->operand1.reg, w)) return true;
    if ((props & OPC_EXCHANGE) && same_family(run, p->operand2.reg, w)) return true;
    if (writes_bit(run, w) && (p->marks & writes_bit(run, w))) return true;
    if ((props & OPC_IMPL_AX) && whole == R_AX) return true;
    if ((props & OPC_IMPL_DX) && whole == R_DX) return true;
    if (is_op(p, OP_REP)) return whole == R_CX || whole == R_SI || whole == R_DI;
    if (is_op(p, OP_MOVSB) || is_op(p, OP_MOVSW)) return whole == R_SI || whole == R_DI;
    if (is_op(p, OP_STOSB) || is_op(p, OP_STOSW)) return whole == R_DI;
    return is_op(p, OP_LES) && whole == R_ES;
}

// ---- memory that a store may change ------------------------------------------

bool has_segment_prefix(const char* t) { return t[0] && t[1] && t[2] == ':'; }

// A memory operand's size from its keyword; 0 when it has none.
int size_of(const char* text) {
    const char* t = has_segment_prefix(text) ? text + 3 : text;
    struct Keyword {
        const char* text;
        int length, size;
    } keywords[] = {{"BYTE ", 5, 1}, {"WORD ", 5, 2}, {"DWORD ", 6, 4}, {"QWORD ", 6, 8}, {"TBYTE ", 6, 10}};
    for (const Keyword& k : keywords)
        if (same_prefix(t, k.text, k.length)) return k.size;
    return 0;
}

// The offset of a stack slot written «[BP]», «[BP+6]» or «[BP-2]».
bool stack_offset(const char* text, int& offset) {
    const char* a = address_part(text);
    if (!same_prefix(a, "[BP", 3)) return false;
    a += 3;
    int sign = 1;
    if (*a == '+' || *a == '-') sign = *a++ == '-' ? -1 : 1;
    int n = 0;
    while (*a >= '0' && *a <= '9') n = n * 10 + (*a++ - '0');
    if (a[0] != ']' || a[1]) return false;
    offset = sign * n;
    return true;
}

// The name of a global before its displacement: «WORD _x_[2]» gives "_x_".
std::string global_name(const char* text) {
    std::string a = address_part(text);
    return a.substr(0, a.find_first_of("[+-"));
}

// A store through s may change the memory d: two stack slots whose bytes
// overlap, two globals of one name, or anything addressed through an index
// register or a segment prefix.  A stack slot is never a global.
bool may_alias(const Operand& s, const Operand& d) {
    constexpr uint16_t index_or_prefix = OPND_SI | OPND_DI | OPND_BX | OPND_ES;
    if ((s.flags | d.flags) & index_or_prefix) return true;
    if (has_segment_prefix(s.text) || has_segment_prefix(d.text)) return true;
    bool s_stack = (s.flags & OPND_BP) != 0, d_stack = (d.flags & OPND_BP) != 0;
    if (s_stack != d_stack) return false;
    if (!s_stack) return global_name(s.text) == global_name(d.text);
    int so = 0, doff = 0;
    int ss = size_of(s.text), ds = size_of(d.text);
    if (!stack_offset(s.text, so) || !stack_offset(d.text, doff) || !ss || !ds) return true;
    return so < doff + ds && doff < so + ss;
}

bool stores_into(const Operand& w, const Operand& d) {
    return !w.reg && w.text[0] && kind_of(w) == KIND_MEMORY && may_alias(w, d);
}

bool writes_memory_of(const Line* p, const Operand& d) {
    uint16_t props = p->opcode->properties;
    if ((props & OPC_WRITES1) && stores_into(p->operand1, d)) return true;
    if ((props & OPC_EXCHANGE) && stores_into(p->operand2, d)) return true;
    return is_op(p, OP_REP) || is_op(p, OP_MOVSB) || is_op(p, OP_MOVSW) || is_op(p, OP_STOSB) ||
           is_op(p, OP_STOSW);
}

// The segment register through which a memory operand is read.
int segment_of(const Operand& d) {
    if (has_segment_prefix(d.text)) {
        switch (d.text[0]) {
        case 'E': return R_ES;
        case 'S': return R_SS;
        case 'C': return R_CS;
        default: return R_DS;
        }
    }
    return (d.flags & OPND_BP) ? R_SS : R_DS;
}

// The source conflict test: P may change the value of D.  A register D
// changes with any write of its register or of one of its bytes; a memory
// D with a store that may reach it and with a new segment register under
// it; every D with a write of a register inside its brackets, or of ES
// under its ES: prefix.
bool conflicts(Run& run, const Line* p, const Operand& d) {
    if (d.reg) return writes_register(run, p, whole_of(run, d.reg));
    if (is_memory(d) && (writes_memory_of(p, d) || writes_register(run, p, segment_of(d))))
        return true;
    struct Through {
        uint16_t bit;
        int reg;
    } through[] = {{OPND_SI, R_SI}, {OPND_DI, R_DI}, {OPND_BX, R_BX}, {OPND_BP, R_BP}, {OPND_ES, R_ES}};
    for (const Through& t : through)
        if ((d.flags & t.bit) && writes_register(run, p, t.reg)) return true;
    return false;
}

// ---- the matching-POP search ----------------------------------------------------

bool pairing_on(const Run& run) { return run.on(SW_M) || run.on(SW_E); }

// Phase one: an expanded call whose in-line code pops its arguments comes
// before anything that ends the search.
bool expanded_call_ahead(Run& run, Line* y) {
    int pushes_seen = 1;
    Line* m = y;
    for (int read = 0; read < READ_AHEAD_LIMIT; ++read) {
        m = next_expanded(run, m);
        if (!m) return true;
        if (is_op(m, OP_LINE)) return false;
        if (is_dead(m)) {
            if (is_op(m, OP_CALL)) return (m->marks & MARK_CLEANED) != 0;
            continue;
        }
        if (ends_search(m) || has_properties(m, OPC_CONDJUMP) || is_sp(run, m->operand1.reg))
            return false;
        if (is_op(m, OP_PUSH) && ++pushes_seen > PUSHES_LIMIT) return false;
    }
    return false;
}

// Phase two: the POP that takes Y's value off the stack, the inner pairs
// paired on the way; none when a line in between may change the value of
// D, jumps, or works with SP.
Line* matching_pop(Run& run, Line* y, const Operand& d) {
    if (!pairing_on(run) || !expanded_call_ahead(run, y)) return nullptr;
    int nesting = 1;
    Line* m = y;
    for (int read = 0; read < READ_AHEAD_LIMIT; ++read) {
        if (nesting == PUSHES_LIMIT + 1) return nullptr;
        m = next_expanded(run, m);
        if (!m || is_op(m, OP_LINE)) return nullptr;
        if (is_dead(m)) continue;
        if (ends_search(m)) return nullptr;
        if (is_op(m, OP_POP)) {
            if (--nesting == 0) return m;
        } else if (is_load(m)) {
            if (load_form(run, m)) continue;
        } else if (is_op(m, OP_PUSH)) {
            if (!push_form(run, m)) ++nesting;
            continue;
        }
        if (has_properties(m, OPC_CONDJUMP) || is_sp(run, m->operand1.reg) ||
            is_sp(run, m->operand2.reg) || conflicts(run, m, d))
            return nullptr;
    }
    return nullptr;
}

// The destination check: the POP's destination may take the source in one
// MOV (or LEA, LES).
bool destination_refused(Run& run, const Operand& dest, const Operand& src, bool address_load) {
    const RegisterRecord* d = dest.reg;
    int i = index_of(run, d);
    if (d && (i == R_BP || i == R_SP)) return true;
    if (d && (d->flags & OPND_SEGREG)) {
        bool segment_source = src.reg && (src.reg->flags & OPND_SEGREG);
        if (segment_source || is_immediate(src) || is_address(src)) return true;
    }
    if (!d && (is_memory(src) || is_immediate(src))) return true;
    return address_load && !is_general(run, d);
}

// ---- liveness of what a rewrite stops loading --------------------------------------

bool dead_from(Run& run, Line* y, const RegisterRecord* r);

// A tool that records the run's rewrites is told what the rewrite relies on.
bool dead_after(Run& run, Line* y, const RegisterRecord* r) {
    bool dead = dead_from(run, y, r);
    if (dead && run.recorder) run.recorder->register_dead_after(y, r->index);
    return dead;
}

// No line after Y reads r (or one of its bytes) before it is written whole,
// at once or byte by byte (IN AL,DX / XOR AH,AH): the load of r can go.  A
// label, a jump or code the walk does not know may lead to a reader.
bool dead_from(Run& run, Line* y, const RegisterRecord* r) {
    uint16_t reads = reads_bit(run, r);
    if (!reads) return false;
    bool low_written = false, high_written = false;
    Line* m = y;
    for (int read = 0; read < READ_AHEAD_LIMIT; ++read) {
        m = next_expanded(run, m);
        if (!m || is_op(m, OP_LINE)) return true;
        if (is_dead(m)) continue;
        if (m->label[0] || is_hand_written(m) || !m->opcode || is_jump(m->opcode)) return false;
        if (m->marks & reads) return false;
        if (!(m->marks & writes_bit(run, r))) continue;
        const RegisterRecord* w = m->operand1.reg;
        if (!(is_byte_register(w) && same_family(run, w, r))) return true;
        (w->name[1] == 'L' ? low_written : high_written) = true;
        if (low_written && high_written) return true;
    }
    return false;
}

// Between the LES and the POP, ES is neither read nor written: the LES may
// load it at the POP instead.
bool es_untouched(Run& run, Line* from, Line* to) {
    for (Line* m = from->next; m && m != to; m = m->next) {
        if (is_dead(m) || !m->opcode) continue;
        if ((m->marks & READS_ES) || writes_register(run, m, R_ES)) return false;
    }
    return true;
}

// ---- the two forms -------------------------------------------------------------------

//    PUSH x / ... / POP d   ->   ... / MOV d,x
int push_form(Run& run, Line* l) {
    const Operand& x = l->operand1;
    if (!x.text[0] || is_sp(run, x.reg)) return 0;
    Line* p = matching_pop(run, l, x);
    if (!p || destination_refused(run, p->operand1, x, false)) return 0;
    insert_line(run, p, "", "MOV", operand_text(p->operand1).c_str(), operand_text(x).c_str());
    annotate(p, ANN_COMBINED);
    annotate(l, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

//    MOV AX,WORD [BP-6] / PUSH AX / ... / POP CX   ->   ... / MOV CX,WORD [BP-6]
int retarget(Run& run, Line* l, Line* y) {
    const Operand& src = l->operand2;
    bool les = is_op(l, OP_LES);
    bool address_load = les || is_op(l, OP_LEA);
    Line* p = matching_pop(run, y, src);
    if (!p || destination_refused(run, p->operand1, src, address_load)) return 0;
    if (!dead_after(run, y, l->operand1.reg)) return 0;
    if (les && !es_untouched(run, l, p)) return 0;
    insert_line(run, p, "", l->mnemonic, operand_text(p->operand1).c_str(),
                operand_text(src).c_str());
    annotate(p, ANN_COMBINED);
    annotate(y, ANN_COMBINED);
    annotate(l, ANN_COMBINED);
    run.lines_removed += 2;
    return 1;
}

//    LES BX,DWORD _p_ / PUSH ES / PUSH BX
//      -> MOV BX,WORD _p_[2] / PUSH BX / MOV BX,WORD _p_ / PUSH BX
// ES is no longer loaded, so nothing after may read it; a source addressed
// through r would change under the first MOV.
int far_pointer_split(Run& run, Line* l, Line* a, Line* b) {
    RegisterRecord* r = l->operand1.reg;
    if (l->operand2.flags & address_bit(run, r)) return 0;
    if (!dead_after(run, b, record_at(run, R_ES))) return 0;
    FarPointer f = split_far_pointer(run, l->operand2.text, static_cast<int>(l->operand2.length));
    std::string offset_word = f.offset_word, segment_word = f.segment_word;
    Line* x = insert_line(run, b, "", "MOV", r->name, segment_word.c_str());
    x = insert_line(run, x, "", "PUSH", r->name, "");
    x = insert_line(run, x, "", "MOV", r->name, offset_word.c_str());
    insert_line(run, x, "", "PUSH", r->name, "");
    annotate(l, ANN_REPLACED);
    annotate(a, ANN_REPLACED);
    annotate(b, ANN_REPLACED);
    return 1;
}

// L = MOV r,src, LEA r,src or LES r,src, followed by its PUSH: directly
// (PUSH r) or after one other PUSH (PUSH x / PUSH r).
int load_form(Run& run, Line* l) {
    Line* a = next_live_line_via(run, l, LEVEL_EXPANDED);
    Line* b = a ? next_live_line_via(run, a, LEVEL_EXPANDED) : nullptr;
    if (!a || !b || !is_op(a, OP_PUSH)) return 0;
    RegisterRecord* r = l->operand1.reg;
    if (pushes(b, r)) {
        if (is_op(l, OP_LES))
            return pushes(a, record_at(run, R_ES)) ? far_pointer_split(run, l, a, b) : 0;
        bool a_reads_r = (a->marks & reads_bit(run, r)) || same_family(run, a->operand1.reg, r);
        if (!a_reads_r && retarget(run, l, b)) return 1;
    }
    return pushes(a, r) ? retarget(run, l, a) : 0;
}

}  // namespace

void push_pop_pairing_load(Run& run, Line* line) { load_form(run, line); }

void push_pop_pairing_push(Run& run, Line* line) { push_form(run, line); }

}  // namespace tpx
