// Runs of single-bit shifts, the byte shift form and the SHL/SHR pair.
//
//   SHL AX,1 (five times)         MOV CL,5 / SHL AX,CL      CL free
//   SHR BX,1 (eight times)        MOV BL,BH / XOR BH,BH
//   SHR BX,1 (ten times)          MOV BL,BH / XOR BH,BH / SHR BX,1 / SHR BX,1
//   SHL AX,1 / SHR AX,1           deleted, when AX's top bit is known as 0
//
// The flags after a shift by CL are those of the single shifts but for the
// overflow flag; a byte move or exchange leaves other flags.  A run whose
// flags a later line reads therefore stays.  A run of CX, CL or CH gets no
// shift by CL: the count would overwrite what it shifts.
//
// Relies on the liveness search and the flags-needed test of the register
// contents, and on the code lines after the current one being at hand
// (next_code_line reads them on demand).
#include "combine/combine.h"
#include "rules/conventions.h"
#include "source/pipeline.h"

namespace tpx {

// ---- the CL usable test ---------------------------------------------------------

// An undefined CL, or one that no line after x reads.  The barrier bit alone
// does not free CL: a value loaded before a label is still read after it
// (MOV CX,8 / L6_: / five SHR DI,1 / MOV WORD _n_,CX keeps its shifts).
bool cl_free(Run& run, Line* x) {
    RegisterRecord* cl = register_at(run, R_CL);
    if (cl->flags & REG_UNDEFINED) return true;
    return next_reader(run, cl, x) == nullptr;
}

bool cl_usable(Run& run, int m, Line* x) {
    RegisterRecord* cl = register_at(run, R_CL);
    if (cl_free(run, x)) return true;
    return holds_number(cl) && content_value(cl) == m;
}

// ---- the byte shift form ----------------------------------------------------------

namespace {

struct BytePair {
    const char* mnemonic1;
    const char* op1_1;
    const char* op1_2;
    const char* mnemonic2;  // null: one line
    const char* op2_1;
    const char* op2_2;
};

// The lines that shift t by eight, or false for a shift without a byte form.
bool byte_pair(Run& run, const Line* u, RegisterRecord* t, BytePair& p) {
    const char* high = high_half(run, t)->name;
    const char* low = low_half(run, t)->name;
    if (line_is(u, OP_SHL)) {
        p = {"MOV", high, low, "XOR", low, low};
    } else if (line_is(u, OP_SHR)) {
        p = {"MOV", low, high, "XOR", high, high};
    } else if (line_is(u, OP_SAR) && index_of(run, t) == R_AX) {
        p = {"MOV", "AL", "AH", "CBW", empty_text, empty_text};
    } else if (line_is(u, OP_ROL) || line_is(u, OP_ROR)) {
        p = {"XCHG", high, low, nullptr, nullptr, nullptr};
    } else {
        return false;
    }
    return true;
}

}  // namespace

// SHR BX,1 as the eighth of eight: MOV BL,BH / XOR BH,BH after it.
int byte_shift_form(Run& run, Line* u, RegisterRecord* t, int n) {
    if (n != 8 || !has_halves(t)) return 0;
    BytePair p;
    if (!byte_pair(run, u, t, p)) return 0;
    if (flags_needed(run, u)) return 0;
    Line* at = insert_line(run, u, empty_text, p.mnemonic1, p.op1_1, p.op1_2);
    ++run.lines_added;
    if (p.mnemonic2) {
        insert_line(run, at, empty_text, p.mnemonic2, p.op2_1, p.op2_2);
        ++run.lines_added;
    }
    annotate(u, ANN_REPLACED);
    annotate(run.current_line, ANN_ABSORBED);
    run.lines_removed += 2;
    return 1;
}

// ---- shift-run compression ------------------------------------------------------------

namespace {

// A count in CL above 31 would be taken modulo 32 by later processors.
constexpr int LONGEST_RUN = 31;

// SHL r,1 and the like.
bool single_shift_of_register(Run& run) {
    RegisterRecord* r = run.op1_reg;
    return r && !is_segment_register(r) && same_text(run.op2_text, "1");
}

bool continues_run(const Run& run, const Line* y) {
    return y && !y->label[0] && y->opcode == run.current_opcode &&
           y->operand1.reg == run.op1_reg && same_text(y->operand2.text, "1");
}

struct ShiftRun {
    Line* line[LONGEST_RUN];
    int length = 0;
};

// The current line and the same shifts directly after it.
ShiftRun count_run(Run& run) {
    ShiftRun s;
    Line* y = run.current_line;
    while (s.length < LONGEST_RUN && continues_run(run, y)) {
        s.line[s.length++] = y;
        y = next_code_line(run, y);
    }
    return s;
}

void annotate_combined(Run& run, const ShiftRun& s, int from, int to) {
    for (int i = from; i < to; ++i) annotate(s.line[i], ANN_COMBINED);
    run.lines_removed += to - from;
}

// Eight shifts of AX, BX, CX or DX at the run's start as byte moves.
bool byte_form_of_eight(Run& run, const ShiftRun& s) {
    if (s.length < 8) return false;
    if (!byte_shift_form(run, s.line[7], run.op1_reg, 8)) return false;
    annotate_combined(run, s, 0, 8);
    run.lines_removed -= 2;  // the byte form counted the two it annotated
    return true;
}

// The shifts from `from` on as MOV CL,k and one shift by CL.
bool shift_by_cl(Run& run, const ShiftRun& s, int from) {
    int k = s.length - from;
    Line* last = s.line[s.length - 1];
    if (info_of(run, run.op1_reg).whole == R_CX) return false;
    if (flags_needed(run, last) || !cl_usable(run, k, last)) return false;
    annotate_combined(run, s, from, s.length);
    DecimalText count(static_cast<uint16_t>(k));
    Line* at = insert_line(run, last, empty_text, "MOV", "CL", count.text);
    insert_line(run, at, empty_text, run.current_opcode->name, run.op1_reg->name, "CL");
    run.lines_added += 2;
    return true;
}

}  // namespace

int shift_run_compression(Run& run) {
    if (!single_shift_of_register(run)) return 0;
    ShiftRun s = count_run(run);
    if (s.length <= 4) return 0;
    int from = 0;
    int result = 0;
    if (byte_form_of_eight(run, s)) {
        from = 8;
        result = 1;
        if (s.length - from <= 2) return result;
    }
    if (run.on(SW_1)) return result;
    if (shift_by_cl(run, s, from)) return 1;
    return result;
}

// ---- the SHL/SHR pair -------------------------------------------------------------

namespace {

int leading_zeros(uint16_t v, int width) {
    int n = 0;
    for (int bit = width - 1; bit >= 0 && !(v & (1u << bit)); --bit) ++n;
    return n;
}

// How many of r's top bits the register contents show to be 0.
int known_zero_top_bits(Run& run, RegisterRecord* r) {
    int width = is_byte_register(r) ? 8 : 16;
    if (holds_number(r)) return leading_zeros(content_value(r), width);
    if (!has_halves(r)) return 0;
    RegisterRecord* high = high_half(run, r);
    return holds_number(high) ? leading_zeros(low_byte(content_value(high)), 8) : 0;
}

// The count of SHL r,x: a number, or CL holding one; -1 when not known.
int known_count(Run& run) {
    if (op2_is_number(run)) return op2_value(run);
    RegisterRecord* cl = register_at(run, R_CL);
    if (run.op2_reg == cl && holds_number(cl)) return content_value(cl);
    return -1;
}

bool undoes_shift(const Run& run, const Line* l1) {
    return line_is(l1, OP_SHR) && run.op1_reg && l1->operand1.reg == run.op1_reg &&
           same_text(l1->operand2.text, run.op2_text);
}

}  // namespace

// SHL AX,1 / SHR AX,1 with AX's top bit known as 0: both deleted.
int shl_shr_pair(Run& run) {
    Line* l1 = lookahead1(run);
    if (carries_label(run) || !undoes_shift(run, l1)) return 0;
    int count = known_count(run);
    if (count < 0 || count > known_zero_top_bits(run, run.op1_reg)) return 0;
    if (flags_needed(run, l1)) return 0;
    annotate(run.current_line, ANN_UNNECESSARY);
    annotate(l1, ANN_UNNECESSARY);
    run.lines_removed += 2;
    return 1;
}

}  // namespace tpx
