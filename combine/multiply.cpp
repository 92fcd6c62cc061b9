// The MUL rule and the constant multiply reduction.
//
//   MOV CX,3 / MUL CX       MOV DX,AX / SHL AX,1 / ADD AX,DX
//   MOV CX,7 / MUL CX       MOV DX,AX / SHL AX,1 / SHL AX,1 / SHL AX,1 / SUB AX,DX
//   MOV AX,-1 / MUL BX      MOV AX,BX / NEG AX
//
// The constant is recoded into signed digits (one shift per digit, an ADD
// or SUB for a digit of +1 or -1); of the sequences for n and for -n (the
// latter followed by NEG AX) the cost model picks one or none.  The low
// word of the product is always the same.  DX, which the sequence uses as
// scratch, holds the high word of the product no longer, so a multiply
// whose DX a later line reads stays.  The
// flags of the multiply differ from those of the sequence: a multiply whose
// flags a later line reads stays.
//
// Relies on the liveness search and the flags-needed test of the register
// contents, and on the shift rules, which compress the runs of SHL AX,1
// inserted here.
#include "combine/multiply.h"

#include "combine/combine.h"
#include "rules/conventions.h"
#include "rules/handlers.h"

namespace tpx {

// ---- recoding ---------------------------------------------------------------

namespace {

void append_digit(Recoding& r, int8_t d) { r.digit[r.count++] = d; }

// i = (v AND 3) + carry, the carry being 0 or 4.
bool adds_one(uint16_t i) { return i == 1 || i == 4; }
bool subtracts_one(uint16_t i) { return i == 3 || i == 6; }
bool carries(uint16_t i) { return i == 3 || i == 5 || i == 6 || i == 7; }

}  // namespace

Recoding recode(uint16_t v) {
    Recoding r;
    uint16_t carry = 0;
    do {
        uint16_t i = static_cast<uint16_t>((v & 3) + carry);
        if (adds_one(i)) {
            if (v >= 2) append_digit(r, +1);
        } else if (subtracts_one(i)) {
            if (v <= 3) {
                append_digit(r, +1);
                return r;
            }
            append_digit(r, -1);
        } else {
            append_digit(r, 0);
        }
        v = static_cast<uint16_t>(v >> 1);
        carry = carries(i) ? 4 : 0;
    } while (v != 0 || carry != 0);
    return r;
}

// ---- cost model -------------------------------------------------------------

namespace {

// The shifts of a run of `run` positions, paid at the digit that ends it.
void pay_shifts(Variant& v, uint16_t run, bool& first, const CostSetting& s) {
    if (s.switch_1) {
        if (run > 1) {
            v.size += 3;
            v.time += run + 5;
        } else {
            v.size += 2 * run;
            v.time += 2 * run;
        }
        return;
    }
    if (first && run >= 4 && s.cl_usable(run)) {
        first = false;
        v.size += 4;
        v.time += 4 * run + 12;
        return;
    }
    v.size += 2 * run;
    v.time += 2 * run;
}

// The walk from the lowest digit: each non-zero digit pays its ADD or SUB
// and the shifts since the previous one (eight of them as a byte move).
// Shifts above the highest non-zero digit are not counted.
void add_digit_costs(Variant& v, const CostSetting& s) {
    uint16_t run = 0;
    bool first = true;
    for (int i = 0; i < v.recoding.count; ++i) {
        ++run;
        if (v.recoding.digit[i] == 0) continue;
        v.size += 2;
        v.time += 3;
        if (run >= 8) {
            v.size += 4;
            v.time += 5;
            run -= 8;
            if (run == 0) continue;
        }
        pay_shifts(v, run, first, s);
        run = 0;
    }
}

}  // namespace

Variant cost_variant(uint16_t n, uint16_t number, const CostSetting& setting) {
    Variant v;
    v.number = number;
    v.recoding = recode(number == 0 ? n : static_cast<uint16_t>(0 - n));
    add_digit_costs(v, setting);
    if (number == 1) {  // NEG AX
        v.size += 2;
        v.time += 3;
    }
    return v;
}

bool choose_variant(uint16_t n, const CostSetting& setting, Variant& chosen) {
    Variant v0 = cost_variant(n, 0, setting);
    Variant v1 = cost_variant(n, 1, setting);
    const Variant& faster = v1.time < v0.time ? v1 : v0;
    if (setting.switch_1) {
        chosen = faster;
        return faster.time < 35;
    }
    if (setting.switch_t) {
        chosen = faster;
        return true;
    }
    const Variant& smaller = v1.size < v0.size ? v1 : v0;
    chosen = smaller;
    return smaller.size <= 4;
}

// ---- the sequence -----------------------------------------------------------

namespace {

bool some_digit_set(const Recoding& r) {
    for (int i = 0; i < r.count; ++i)
        if (r.digit[i] != 0) return true;
    return false;
}

void append(MultiplySequence& s, const char* mnemonic, const char* op1, const char* op2) {
    s.line[s.count++] = Instruction{mnemonic, op1, op2};
}

}  // namespace

MultiplySequence multiply_sequence(uint16_t n, const Variant& chosen, const char* factor,
                                   bool sign_extend) {
    MultiplySequence s;
    if (n == 0) {
        append(s, "XOR", "AX", "AX");
    } else {
        const Recoding& r = chosen.recoding;
        if (factor) append(s, "MOV", "AX", factor);
        if (some_digit_set(r)) append(s, "MOV", "DX", "AX");
        for (int i = r.count - 1; i >= 0; --i) {
            append(s, "SHL", "AX", "1");
            if (r.digit[i] > 0) append(s, "ADD", "AX", "DX");
            if (r.digit[i] < 0) append(s, "SUB", "AX", "DX");
        }
        if (chosen.number == 1) append(s, "NEG", "AX", "");
    }
    if (sign_extend) append(s, "CWD", "", "");
    return s;
}

// ---- the reduction ------------------------------------------------------------

namespace {

RegisterRecord* reg(Run& run, RegisterIndex i) { return register_at(run, i); }

bool byte_operand(const Operand& d) {
    return (d.flags & OPND_BYTE) || (d.reg && (d.reg->flags & OPND_BYTE));
}

// A word MUL or IMUL whose constant is in its operand or in AX, without a
// label of its own (annotating the line would drop it).
bool reducible_multiply(Run& run, const Line* u, const RegisterRecord* k) {
    if (!line_is(u, OP_MUL) && !line_is(u, OP_IMUL)) return false;
    if (u->label[0]) return false;
    if (byte_operand(u->operand1)) return false;
    return k == u->operand1.reg || k == reg(run, R_AX);
}

// The CL usable test: CL is free to take any count m after line x, or it
// holds m already.
CostSetting cost_setting(Run& run, Line* u) {
    CostSetting s;
    s.switch_1 = run.on(SW_1);
    s.switch_t = run.on(SW_T);
    RegisterRecord* cl = reg(run, R_CL);
    s.cl_free = u->operand1.reg == reg(run, R_CX) || cl_free(run, u);
    if (holds_number(cl)) s.cl_holds = content_value(cl);
    return s;
}

// A later line reads DX, the product's high word (high_word_read).  The
// sequence leaves DX as scratch, and a CWD after it gives the high word only
// of a signed product that fits in a word: IMUL BX with AX=FFFE, BX=3 leaves
// DX=FFFF, CWD after the sequence 0000.  A compiler keeps the whole product
// of a (long) multiply in DX:AX, so a multiply whose DX is read stays.

// MOV CX,3 / MUL CX: the reduction no longer reads CX, which other rules
// may then take when no later line needs its value.
void free_constant_register(Run& run, Line* u) {
    RegisterRecord* cx = reg(run, R_CX);
    if (u->operand1.reg != cx || next_reader(run, cx, u)) return;
    cx->flags |= REG_BARRIER;
}

void insert_sequence(Run& run, Line* u, const MultiplySequence& s) {
    Line* at = u;
    for (int i = 0; i < s.count; ++i)
        at = insert_line(run, at, empty_text, s.line[i].mnemonic, s.line[i].op1, s.line[i].op2);
    run.lines_added += s.count;
}

}  // namespace

int constant_multiply_reduction(Run& run, Line* u, RegisterRecord* k, uint16_t n) {
    if (!reducible_multiply(run, u, k)) return 0;
    Variant chosen;
    if (!choose_variant(n, cost_setting(run, u), chosen)) return 0;
    if (flags_needed(run, u)) return 0;
    if (high_word_read(run, u)) return 0;
    free_constant_register(run, u);
    const char* factor = (k == u->operand1.reg) ? nullptr : u->operand1.text;
    insert_sequence(run, u, multiply_sequence(n, chosen, factor, false));
    annotate(u, ANN_STRENGTH);
    ++run.lines_removed;
    return 1;
}

// ---- the MUL rule -------------------------------------------------------------

namespace {

// MUL x with no known constant: AX and, for a word multiply, DX hold the
// product, which is unknown.
int multiply_update(Run& run) {
    warning_check_operand(run, run.current_op1);
    track_flags(run);
    note_writes(run, (run.op1_flags & OPND_BYTE) ? 1 : 0);
    return 1;
}

}  // namespace

// MUL x, and the first step of the IMUL rule: the constant in x, else in
// AX, gives the reduction; without one, a MUL updates the registers and an
// IMUL goes on with its own rule.
int rule_mul(Run& run) {
    RegisterRecord* x = run.op1_reg;
    RegisterRecord* ax = reg(run, R_AX);
    if (holds_number(x)) return constant_multiply_reduction(run, run.current_line, x, content_value(x));
    if (holds_number(ax)) return constant_multiply_reduction(run, run.current_line, ax, content_value(ax));
    if (is_current(run, OP_IMUL)) return 0;
    return multiply_update(run);
}

}  // namespace tpx
