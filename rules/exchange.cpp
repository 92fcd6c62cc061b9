// The XCHG and SAHF rules.
//
//   XCHG AX,BX         AX and BX swap what they are known to hold; their
//                      halves and every content addressed through either
//                      register are forgotten
//   XCHG AX,WORD _n_   AX unknown, and so is every register holding WORD _n_
//   SAHF               AX, AH and AL undefined: compiled code loads AH only
//                      to hand it to the flags, and a later read of AX is
//                      reported
//
// Relies on forget_register, forget_overlaps, note_operand_write, the
// flags tracker and the warning check of the register contents.  XCHG
// always gives 1; SAHF gives 0 (the general update records it as the line
// that set the flags).
#include <algorithm>

#include "rules/conventions.h"

namespace tpx {

namespace {

// The two records trade content texts and states; each keeps the class
// bits of its own register.
void swap_contents(RegisterRecord* a, RegisterRecord* b) {
    std::swap(a->content_text, b->content_text);
    std::swap(a->content_length, b->content_length);
    uint16_t fa = static_cast<uint16_t>(a->flags & ~REG_CLASS_MASK);
    uint16_t fb = static_cast<uint16_t>(b->flags & ~REG_CLASS_MASK);
    a->flags = static_cast<uint16_t>((a->flags & REG_CLASS_MASK) | fb);
    b->flags = static_cast<uint16_t>((b->flags & REG_CLASS_MASK) | fa);
}

// The address-use bit of the word register r is or is a half of: XCHG BL,AL
// changes BX as much as XCHG BX,AX does.
uint16_t family_address_bit(Run& run, const RegisterRecord* r) {
    return register_table[info_of(run, r).whole].address_bit;
}

// Every general register whose content is addressed through one of the
// registers of `bits` now names other memory.
void forget_addressed_through(Run& run, uint16_t bits) {
    if (!bits) return;
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        RegisterRecord* r = record_at(run, g);
        if (is_known(r) && (r->flags & bits)) forget_register(run, r);
    }
}

void exchange_registers(Run& run, RegisterRecord* a, RegisterRecord* b) {
    if (a != b) swap_contents(a, b);
    forget_overlaps(run, a);
    forget_overlaps(run, b);
    forget_addressed_through(run, static_cast<uint16_t>(family_address_bit(run, a) |
                                                        family_address_bit(run, b)));
}

void make_undefined(Run& run, RegisterIndex i) {
    record_at(run, i)->flags = static_cast<uint16_t>(register_table[i].class_bits | REG_UNDEFINED);
}

}  // namespace

int rule_xchg(Run& run) {
    warning_check(run);
    track_flags(run);
    if (run.op1_reg && run.op2_reg) {
        exchange_registers(run, run.op1_reg, run.op2_reg);
        return 1;
    }
    // The register now holds what the memory held, and the memory the
    // register's old value.
    note_operand_write(run, run.current_op1);
    note_operand_write(run, run.current_op2);
    return 1;
}

int rule_sahf(Run& run) {
    forget_register(run, record_at(run, R_AX));
    for (RegisterIndex i : {R_AX, R_AH, R_AL}) make_undefined(run, i);
    return 0;
}

}  // namespace tpx
