// Read-time rewrites of single patterns: the constant pair merge, the index
// constant folding and the store postponement.  Each runs once on a line as
// its pipeline level first obtains it, reads the lines after it through the
// level named with it, and leaves the lines it replaces in the list as
// annotated comments.  Relies on the input pipeline's levels, the line
// editing primitives, the operand displacement form and the flags-needed
// look-ahead of the register model.
#include <string>
#include <vector>

#include "combine/combine.h"
#include "combine/line_tests.h"
#include "registers/contents.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/text.h"

namespace tpx {

namespace {

std::string operand_text(const Operand& d) { return std::string(d.text, d.length); }

int16_t value_of(const Operand& d) { return number_value(d.text, static_cast<int>(d.length)); }

// ---- constant pair merge ----------------------------------------------------

// N is a MOV of a constant into another register of ra's family.
bool is_pair_partner(Run& run, const Line* n, const RegisterRecord* ra) {
    if (!n || n->label[0] || !is_opcode(n->opcode, OP_MOV)) return false;
    const RegisterRecord* rb = n->operand1.reg;
    return rb && rb != ra && same_family(run, ra, rb) && is_immediate(n->operand2);
}

// The word after a MOV of k into r: a word register takes all of k, AL-like
// registers the low byte of k into the low byte, AH-like ones into the high.
uint16_t as_held(uint16_t word, const RegisterRecord* r, int16_t k) {
    uint16_t v = static_cast<uint16_t>(k);
    if (!is_byte_register(r)) return v;
    if (r->name[1] == 'L') return static_cast<uint16_t>((word & 0xFF00) | (v & 0xFF));
    return static_cast<uint16_t>((word & 0x00FF) | ((v & 0xFF) << 8));
}

// ---- index constant folding ---------------------------------------------------

// One memory operand that the folding displaces: the line and which operand.
struct Displacement {
    Line* line;
    Operand* operand;
    int16_t by;
};

bool addressed_through(const Operand& d, uint16_t bit) {
    return !d.reg && (kind_of(d) == KIND_MEMORY || is_address(d)) && (d.flags & bit);
}

// The line reads R other than through the memory operands the walk
// displaces: a register operand of R's family, or an implied read.
bool reads_register_itself(Run& run, const Line* y, const RegisterRecord* r) {
    if (same_family(run, y->operand2.reg, r)) return true;
    if (same_family(run, y->operand1.reg, r)) {
        bool only_written = has_properties(y, OPC_DEST1) ||
                            (is_opcode(y->opcode, OP_XOR) && y->operand1.reg == y->operand2.reg);
        if (!only_written) return true;
    }
    uint16_t bit = address_bit(run, r);
    bool through_operand = (y->operand1.flags & bit) || (y->operand2.flags & bit);
    return (y->marks & reads_bit(run, r)) && !through_operand;
}

enum class Walk { Going, Ended, Refused };

// What the walk makes of the live line Y for register R and displacement d:
// the memory operands through R are noted for displacement; ADD, SUB, INC
// and DEC of R keep the displacement valid and SHL R,n shifts it; a line
// that writes R without reading it ends the walk, and so do a LINE and the
// end of the input; a line that reads R's value itself, a jump (its target
// sees R undisplaced), a label and code the walk does not know refuse it.
Walk offset_step(Run& run, Line* y, const RegisterRecord* r, int16_t& d,
                 std::vector<Displacement>& found) {
    if (!y->opcode || is_hand_written(y) || y->operand3[0] || is_jump(y->opcode)) return Walk::Refused;
    uint16_t bit = address_bit(run, r);
    if (addressed_through(y->operand2, bit))
        found.push_back({y, &y->operand2, d});
    else if (addressed_through(y->operand1, bit))
        found.push_back({y, &y->operand1, d});
    if (same_family(run, y->operand2.reg, r)) return Walk::Refused;
    if (y->operand1.reg == r) {
        if (is_opcode(y->opcode, OP_ADD) || is_opcode(y->opcode, OP_SUB) ||
            is_opcode(y->opcode, OP_INC) || is_opcode(y->opcode, OP_DEC))
            return Walk::Going;
        if (is_opcode(y->opcode, OP_SHL) && is_immediate(y->operand2)) {
            d = static_cast<int16_t>(static_cast<uint16_t>(d) << (value_of(y->operand2) & 0x1F));
            return Walk::Going;
        }
    }
    if (reads_register_itself(run, y, r)) return Walk::Refused;
    if (y->operand1.reg == r || (y->marks & writes_bit(run, r))) {
        // A write of one byte of BX leaves the other byte displaced.
        return is_byte_register(y->operand1.reg) && same_family(run, y->operand1.reg, r)
                   ? Walk::Refused
                   : Walk::Ended;
    }
    return Walk::Going;
}

// The offset walk after X: finds the memory operands through R up to where
// R's value is no longer needed, and displaces them all, or none.
//    MOV SI,4 / ADD SI,BP / MOV AX,WORD [SI] / LINE
//      -> MOV AX,WORD [SI+4] in place of the load
bool offset_walk(Run& run, Line* x, const RegisterRecord* r, int16_t d) {
    std::vector<Displacement> found;
    Walk state = Walk::Going;
    Line* y = x;
    for (int read = 0; state == Walk::Going; ++read) {
        if (read == READ_AHEAD_LIMIT) return false;
        y = next_line_via(run, y, LEVEL_READ);
        if (!y || is_opcode(y->opcode, OP_LINE)) break;
        if (is_dead(y)) continue;
        if (y->label[0]) return false;
        state = offset_step(run, y, r, d, found);
    }
    if (state == Walk::Refused || found.empty()) return false;
    for (const Displacement& f : found) {
        Line* y = f.line;
        std::string op1 = operand_text(y->operand1), op2 = operand_text(y->operand2);
        std::string& moved = f.operand == &y->operand1 ? op1 : op2;
        moved = displace_operand(run, f.operand->text, static_cast<int>(f.operand->length), f.by,
                                 nullptr);
        insert_line(run, y, "", y->mnemonic, op1.c_str(), op2.c_str());
        annotate(y, ANN_OFFSET);
    }
    return true;
}

// ADD R,x with x neither R nor addressed through R: R = x is a plain copy.
bool adds_other_value(Run& run, const Line* a, const RegisterRecord* r) {
    if (!a || !is_opcode(a->opcode, OP_ADD) || a->operand1.reg != r) return false;
    return !same_family(run, a->operand2.reg, r) && !(a->operand2.flags & address_bit(run, r));
}

bool is_and_255(const Line* a, const RegisterRecord* r) {
    return a && is_opcode(a->opcode, OP_AND) && a->operand1.reg == r &&
           a->operand2.length == 3 && same_prefix(a->operand2.text, "255", 3);
}

//    MOV BX,v / AND BX,255 / ADD BX,x   ->   MOV BX,x, displacements by v AND 255
void fold_masked_load(Run& run, Line* l, Line* a, Line* b, int16_t v) {
    RegisterRecord* r = l->operand1.reg;
    if (flags_needed(run, b)) return;
    if (!offset_walk(run, b, r, static_cast<int16_t>(v & 0xFF))) return;
    insert_line(run, b, "", "MOV", r->name, operand_text(b->operand2).c_str());
    annotate(b, ANN_REPLACED);
    annotate(a, ANN_UNNECESSARY);
    annotate(l, ANN_ABSORBED);
    run.lines_removed += 2;
}

//    MOV SI,4 / ADD SI,BP   ->   MOV SI,BP, displacements by 4
void fold_load_and_add(Run& run, Line* l, Line* a, int16_t v) {
    RegisterRecord* r = l->operand1.reg;
    if (flags_needed(run, a)) return;
    if (!offset_walk(run, a, r, v)) return;
    insert_line(run, a, "", "MOV", r->name, operand_text(a->operand2).c_str());
    annotate(a, ANN_ABSORBED);
    annotate(l, ANN_ABSORBED);
    run.lines_removed += 1;
}

//    ADD BX,2 / MOV AX,WORD [BX] / LINE   ->   MOV AX,WORD [BX+2]
void fold_add(Run& run, Line* l, int16_t d) {
    if (flags_needed(run, l)) return;
    if (!offset_walk(run, l, l->operand1.reg, d)) return;
    annotate(l, ANN_ABSORBED);
    run.lines_removed += 1;
}

// ---- store postponement ----------------------------------------------------------

// A store of a constant or into memory that reads no register: MOV WORD
// [BP-2],0, INC WORD _n_.  BP may address it; SI, DI and BX may not.
bool is_postponable_store(const Line* l) {
    if (!has_properties(l, OPC_RESULT)) return false;
    for (const Operand* d : {&l->operand1, &l->operand2}) {
        if (d->reg) return false;
        if (d->flags & (OPND_SI | OPND_DI | OPND_BX)) return false;
    }
    return true;
}

// A register-only instruction that a store may move past: it touches no
// memory, and it leaves the address of the store alone (no write of SP, BP
// or a segment register).
bool is_register_only(Run& run, const Line* p) {
    if (!has_properties(p, OPC_RESULT)) return false;
    if (is_memory(p->operand1) || is_memory(p->operand2)) return false;
    const RegisterRecord* r = p->operand1.reg;
    if (!r) return false;
    int i = index_of(run, r);
    return i != R_SP && i != R_BP && !(r->flags & OPND_SEGREG);
}

bool sets_flags(const Line* l) { return has_properties(l, OPC_ZFLAG | OPC_CARRY); }

bool first_operand_is_sp(Run& run, const Line* s) {
    return s->operand1.reg == record_at(run, R_SP);
}

}  // namespace

//    MOV AH,1 / MOV AL,2   ->   MOV AX,258
void constant_pair_merge(Run& run, Line* l) {
    RegisterRecord* ra = l->operand1.reg;
    if (!ra || !is_immediate(l->operand2)) return;
    Line* n = next_code_line(run, l);
    if (!is_pair_partner(run, n, ra)) return;
    uint16_t w = as_held(0, ra, value_of(l->operand2));
    w = as_held(w, n->operand1.reg, value_of(n->operand2));
    char digits[6] = {};
    const char* text = decimal_into(w, digits + 4);
    insert_line(run, n, "", "MOV", record_at(run, whole_of(run, ra))->name, text);
    annotate(n, ANN_COMBINED);
    annotate(l, ANN_COMBINED);
    run.lines_removed += 1;
}

void index_constant_folding(Run& run, Line* l) {
    RegisterRecord* r = l->operand1.reg;
    int16_t v = value_of(l->operand2);
    if (is_opcode(l->opcode, OP_MOV)) {
        Line* a = next_live_line_via(run, l, LEVEL_READ);
        Line* b = a ? next_live_line_via(run, a, LEVEL_READ) : nullptr;
        if (b && is_and_255(a, r) && adds_other_value(run, b, r)) {
            fold_masked_load(run, l, a, b, v);
            return;
        }
        if (adds_other_value(run, a, r)) fold_load_and_add(run, l, a, v);
    } else if (is_opcode(l->opcode, OP_ADD)) {
        fold_add(run, l, v);
    } else if (is_opcode(l->opcode, OP_SUB)) {
        fold_add(run, l, static_cast<int16_t>(0u - static_cast<uint16_t>(v)));
    }
}

//    MOV WORD [BP-2],0 / MOV AX,1 / MOV DX,2 / ADD SP,4
//      -> MOV AX,1 / MOV WORD [BP-2],0 / MOV DX,2 / ADD SP,4
void store_postponement(Run& run, Line* l) {
    if (!is_postponable_store(l)) return;
    Line* q = l;
    Line* p = next_code_line(run, l);
    for (int read = 0; p && !p->label[0] && read < READ_AHEAD_LIMIT; ++read) {
        if (!p->opcode || !is_register_only(run, p)) break;
        if (sets_flags(l) && has_properties(p, OPC_ZFLAG | OPC_CARRY | OPC_FLAGS_LOST) &&
            flags_needed(run, p))
            break;
        Line* s = next_code_line(run, p);
        if (!s || first_operand_is_sp(run, s)) break;
        q = p;
        p = s;
    }
    if (q == l) return;
    insert_line(run, q, "", l->mnemonic, operand_text(l->operand1).c_str(),
                operand_text(l->operand2).c_str());
    annotate(l, ANN_POSTPONED);
}

}  // namespace tpx
