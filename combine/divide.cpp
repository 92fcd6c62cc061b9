// Division by a power of two, at the XOR DX,DX or CWD that starts it.
//
//   XOR DX,DX / MOV CX,8 / DIV CX     SHR AX,1 (three times)     quotient
//   XOR DX,DX / MOV CX,8 / DIV CX     MOV DX,AX / AND DX,7       remainder
//   CWD / MOV BX,4 / IDIV BX          CWD / AND DX,AX / AND DX,3 / SAR AX,1 /
//                                     SAR AX,1 / NEG DX / ADC AX,0   (switch T)
//
// The lines after the division say whether its quotient (AX) or its
// remainder (DX) is wanted; the replacement computes only that one, so the
// other, and the divisor register whose load goes, must be dead after the
// division.  DIV goes with XOR DX,DX and IDIV with CWD: the replacement
// divides AX alone, unsigned or signed.  The signed forms round towards
// zero and give the remainder the dividend's sign, as IDIV does.
//
// Relies on the liveness search of the register contents and on the CL
// usable test of the shift rules, which compress the runs of shifts
// inserted here.
#include "combine/combine.h"
#include "rules/conventions.h"
#include "source/pipeline.h"

namespace tpx {

namespace {

RegisterRecord* reg(Run& run, RegisterIndex i) { return register_at(run, i); }

bool starts_division(Run& run) {
    if (carries_label(run)) return false;
    if (is_current(run, OP_CWD)) return true;
    return is_current(run, OP_XOR) && run.op1_reg == reg(run, R_DX) && same_register_operands(run);
}

// A divisor register whose value can be followed: BX, CX, SI or DI.
bool divisor_register(Run& run, const RegisterRecord* t) {
    if (!t) return false;
    int i = index_of(run, t);
    return i == R_BX || i == R_CX || i == R_SI || i == R_DI;
}

// L1 is MOV t,k with k a number.
bool divisor_load(Run& run, const Line* l1) {
    if (!line_is(l1, OP_MOV) || !divisor_register(run, l1->operand1.reg)) return false;
    return !l1->operand2.reg && has_kind(l1->operand2.flags, KIND_NUMBER);
}

// L2 is DIV t after XOR DX,DX, or IDIV t after CWD.
bool division_by(Run& run, const Line* l2, const RegisterRecord* t) {
    if (!l2 || l2->operand1.reg != t) return false;
    if (line_is(l2, OP_DIV)) return is_current(run, OP_XOR);
    if (line_is(l2, OP_IDIV)) return is_current(run, OP_CWD);
    return false;
}

// p with a = 2^p and p >= 1, else 0.
int power_of_two(uint16_t a) {
    if (a < 2 || (a & (a - 1)) != 0) return 0;
    int p = 0;
    while (a >>= 1) ++p;
    return p;
}

enum class Wanted { Quotient, Remainder };

bool reads_register(const Line* y, uint16_t bit) { return (y->marks & bit) != 0; }

// The first line after the division that says which result it uses.
Wanted wanted_result(Run& run, Line* l2) {
    RegisterRecord* ax = reg(run, R_AX);
    RegisterRecord* dx = reg(run, R_DX);
    for (Line* y = next_code_line(run, l2); y; y = next_code_line(run, y)) {
        if (is_hand_written(y)) return Wanted::Quotient;
        if (!y->opcode || y->label[0]) continue;
        if (line_is(y, OP_LINE) || line_is(y, OP_RET) || line_is(y, OP_CALL)) return Wanted::Quotient;
        if (y->operand2.reg == dx && !line_is(y, OP_XOR)) return Wanted::Remainder;
        if (y->operand1.reg == dx && line_has(y, OPC_DEST1)) return Wanted::Quotient;
        if (y->operand2.reg == ax) return Wanted::Quotient;
        if (reads_register(y, READS_AX)) return Wanted::Quotient;
        if (reads_register(y, READS_DX)) return Wanted::Remainder;
    }
    return Wanted::Remainder;
}

struct Division {
    Line* l1;
    Line* l2;
    RegisterRecord* t;
    bool is_signed;
    bool negative;  // IDIV by -2^p
    int p;
};

void append(Run& run, Line*& at, const char* mnemonic, const char* op1, const char* op2) {
    at = insert_line(run, at, empty_text, mnemonic, op1, op2);
    ++run.lines_added;
}

void append_shifts(Run& run, Line*& at, const char* mnemonic, int p) {
    for (int i = 0; i < p; ++i) append(run, at, mnemonic, "AX", "1");
}

// DIV: p times SHR AX,1 where the run of shifts is cheap enough.
bool unsigned_quotient(Run& run, const Division& d, Line*& at) {
    bool cheap = run.on(SW_T) || run.on(SW_1) || d.p == 8 || index_of(run, d.t) == R_CX ||
                 cl_usable(run, d.p, d.l2);
    if (!cheap) return false;
    append_shifts(run, at, "SHR", d.p);
    return true;
}

// IDIV (switch T): a negative dividend is rounded up by the low bits that
// the shifts drop.
bool signed_quotient(Run& run, const Division& d, const char* mask, Line*& at) {
    if (!run.on(SW_T)) return false;
    append(run, at, "CWD", empty_text, empty_text);
    append(run, at, "AND", "DX", "AX");
    append(run, at, "AND", "DX", mask);
    append_shifts(run, at, "SAR", d.p);
    append(run, at, "NEG", "DX", empty_text);
    append(run, at, "ADC", "AX", "0");
    if (d.negative) append(run, at, "NEG", "AX", empty_text);
    return true;
}

void unsigned_remainder(Run& run, const char* mask, Line*& at) {
    append(run, at, "MOV", "DX", "AX");
    append(run, at, "AND", "DX", mask);
}

// IDIV (switch T): the mask applied to the magnitude, the sign put back.
bool signed_remainder(Run& run, const char* mask, Line*& at) {
    if (!run.on(SW_T)) return false;
    append(run, at, "CWD", empty_text, empty_text);
    append(run, at, "XOR", "AX", "DX");
    append(run, at, "SUB", "AX", "DX");
    append(run, at, "AND", "AX", mask);
    append(run, at, "XOR", "AX", "DX");
    append(run, at, "SUB", "AX", "DX");
    append(run, at, "MOV", "DX", "AX");
    return true;
}

// What the replacement leaves unset, and the divisor, are dead after L2.
bool unused_after_division(Run& run, const Division& d, Wanted wanted) {
    RegisterRecord* dropped = reg(run, wanted == Wanted::Quotient ? R_DX : R_AX);
    return !next_reader(run, dropped, d.l2) && !next_reader(run, d.t, d.l2);
}

bool find_division(Run& run, Division& d) {
    if (!starts_division(run)) return false;
    d.l1 = run.lookahead[0];
    d.l2 = run.lookahead[1];
    if (!d.l2 || !divisor_load(run, d.l1)) return false;
    d.t = d.l1->operand1.reg;
    if (!division_by(run, d.l2, d.t)) return false;
    d.is_signed = line_is(d.l2, OP_IDIV);
    int16_t value = number_value(d.l1->operand2.text, static_cast<int>(d.l1->operand2.length));
    d.negative = d.is_signed && value < 0;
    uint16_t a = static_cast<uint16_t>(d.negative ? -value : value);
    d.p = power_of_two(a);
    return d.p != 0;
}

}  // namespace

int divide_rewrite(Run& run) {
    Division d;
    if (!find_division(run, d)) return 0;
    Wanted wanted = wanted_result(run, d.l2);
    if (!unused_after_division(run, d, wanted)) return 0;
    DecimalText mask(static_cast<uint16_t>((1u << d.p) - 1));
    Line* at = d.l2;
    bool done = false;
    if (wanted == Wanted::Quotient) {
        done = d.is_signed ? signed_quotient(run, d, mask.text, at) : unsigned_quotient(run, d, at);
        if (done && index_of(run, d.t) == R_CX) d.t->flags |= REG_BARRIER;
    } else if (d.is_signed) {
        done = signed_remainder(run, mask.text, at);
    } else {
        unsigned_remainder(run, mask.text, at);
        done = true;
    }
    if (!done) return 0;
    annotate(d.l2, ANN_STRENGTH);
    annotate(d.l1, ANN_STRENGTH);
    annotate(run.current_line, ANN_STRENGTH);
    run.lines_removed += 3;
    return 1;
}

}  // namespace tpx
