// The register updates of the string instructions: REP, MOVSB and MOVSW,
// STOSB and STOSW.
//
//   MOV CX,2 / REP MOVSB     CX is "0"; SI and DI unknown
//   MOVSW                    SI and DI unknown
//   STOSB                    DI unknown
//
// Each may write any memory as far as the register model can tell (the
// address is ES:DI), so every content that is not a number is forgotten.
// Relies on forget_register, set_content and the warning of the register
// contents.  Always 1.
#include "rules/conventions.h"
#include "rules/handlers.h"

namespace tpx {

namespace {

RegisterRecord* reg(Run& run, RegisterIndex i) { return register_at(run, i); }

// The first of the given registers that is undefined gets the warning.
void warn_first_undefined(Run& run, std::initializer_list<RegisterIndex> registers) {
    for (RegisterIndex i : registers) {
        if (is_undefined(reg(run, i))) {
            warn_undefined(run, reg(run, i));
            return;
        }
    }
}

// The instruction may have written any memory: numbers stay, every other
// content (an undefined register too) becomes unknown.
void forget_all_but_numbers(Run& run) {
    for (int g = 0; g < GENERAL_REGISTERS; ++g) {
        RegisterRecord* r = register_at(run, static_cast<RegisterIndex>(g));
        if (!holds_number(r)) forget_register(run, r);
    }
}

// A string instruction changes SI or DI: the flags no longer describe it.
void registers_changed(Run& run, bool source_too) {
    RegisterState& s = run.registers;
    RegisterRecord* tracked = s.flags_register;
    if (tracked == reg(run, R_DI) || (source_too && tracked == reg(run, R_SI))) s.flags_setter = 0;
    forget_register(run, reg(run, R_DI));
    if (source_too) forget_register(run, reg(run, R_SI));
}

}  // namespace

// REP MOVSB: CX counts down to 0; DI, and for a move SI, point past the
// string.
int rule_rep(Run& run) {
    NOT_BUILT("REP MOVSB/STOSB as word moves under switch T");
    bool movs = same_prefix(run.op1_text, "MOVS", 4);
    if (is_undefined(reg(run, R_CX)))
        warn_undefined(run, reg(run, R_CX));
    else if (movs)
        warn_first_undefined(run, {R_DI, R_SI});
    else
        warn_first_undefined(run, {R_DI});
    track_flags(run);
    forget_all_but_numbers(run);
    registers_changed(run, movs);
    set_content(run, reg(run, R_CX), "0", KIND_NUMBER);
    return 1;
}

int rule_movs(Run& run) {
    warn_first_undefined(run, {R_SI, R_DI, R_ES});
    forget_all_but_numbers(run);
    registers_changed(run, true);
    return 1;
}

int rule_stos(Run& run) {
    if (is_undefined(reg(run, R_DI)) || is_undefined(reg(run, R_ES))) {
        warn_first_undefined(run, {R_DI, R_ES});
    } else if (is_current(run, OP_STOSB)) {
        warn_first_undefined(run, {R_AL});
    } else if (is_undefined(reg(run, R_AX)) || is_undefined(reg(run, R_AL)) ||
               is_undefined(reg(run, R_AH))) {
        warn_undefined(run, reg(run, R_AX));  // STOSW stores all of AX
    }
    forget_all_but_numbers(run);
    registers_changed(run, false);
    return 1;
}

}  // namespace tpx
