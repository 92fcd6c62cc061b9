// The shift rule of SHL, SAR, SHR, ROL and ROR: after the shift-run steps
// of the strength reduction, the register update.  SHL of a known register
// by 1 or 2 keeps a record of what the register now holds: its content
// with one "<" per position shifted (WORD _i_ becomes WORD _i_<<), while
// the register itself is unknown, so the mark never counts as a known
// content; the MOV combining looks for it.
//
// Relies on forget_register and forget_overlaps of the register contents.
// Always 1.
#include "rules/steps.h"
#include "rules/conventions.h"

namespace tpx {

namespace {

// SHL r,0 / SHL r,1 / SHL r,2: the shift count, or -1.
int small_shift_count(const Run& run) {
    if (!op2_is_number(run) || run.op2_length != 1) return -1;
    char c = run.op2_text[0];
    return (c >= '0' && c <= '2') ? c - '0' : -1;
}

// SHL AX,1 with AX known as WORD _i_: AX unknown, its record WORD _i_<.
bool shifted_content(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (!is_current(run, OP_SHL) || !is_known(r)) return false;
    int count = small_shift_count(run);
    if (count < 0) return false;
    char text[CONTENT_CAPACITY + 1];
    int length = r->content_length;
    for (int i = 0; i < length; ++i) text[i] = r->content_text[i];
    forget_register(run, r);
    forget_overlaps(run, r);
    if (length + count > CONTENT_CAPACITY) return true;
    for (int i = 0; i < count; ++i) text[length++] = '<';
    text[length] = '\0';
    for (int i = 0; i <= length; ++i) r->content_text[i] = text[i];
    r->content_length = static_cast<uint16_t>(length);
    return true;
}

}  // namespace

int rule_shift(Run& run) {
    if (shift_run_compression(run)) return 1;
    if (shift_run_merge(run)) return 1;
    if (is_current(run, OP_SHL) && shl_shr_pair(run)) return 1;
    warning_check(run);
    track_flags(run);
    if (shifted_content(run)) return 1;
    note_writes(run, (run.op1_flags & OPND_BYTE) ? 1 : 0);
    return 1;
}

}  // namespace tpx
