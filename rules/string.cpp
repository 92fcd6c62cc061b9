// The string instructions: REP, MOVSB and MOVSW, STOSB and STOSW, and CLD.
//
//   MOV CX,2 / REP MOVSB     CX is "0"; SI and DI unknown
//   MOVSW                    SI and DI unknown
//   STOSB                    DI unknown
//   CLD / MOVSW / CLD        the second CLD goes
//
// Each string instruction may write any memory as far as the register model
// can tell (the address is ES:DI), so every content that is not a number is
// forgotten.  None of them changes the flags.  With switch T a repeated
// byte move or store runs word by word:
//
//   REP MOVSB  ->  SHR CX,1 / JAE _TPX_1 / MOVSB / _TPX_1: / REP MOVSW
//
// which assumes what compiled code gives it: the direction flag clear (the
// odd byte first, then the words upwards) and a destination that does not
// start one byte above the source (a byte fill that copies each byte into
// the next would copy words of the old bytes instead).
//
// Relies on forget_register, set_content and the warning of the register
// contents, the flags-needed test, and the one-half liveness test of the
// combining rules.  REP, MOVS and STOS always give 1; CLD gives 1 when it
// deleted the line.
#include <string>

#include "rules/conventions.h"
#include "rules/handlers.h"
#include "rules/steps.h"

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

// The generated label of the next label number: "_TPX_1" for the first.
std::string next_generated_label(Run& run) {
    return "_TPX_" + std::to_string(++run.label_number);
}

// REP MOVSB  ->  SHR CX,1 / JAE L / MOVSB / L: / REP MOVSW
// REP STOSB  ->  SHR CX,1 / JAE L / STOSB / L: / MOV AH,AL / REP STOSW
// The SHR and the MOV AH,AL change what REP leaves alone: the flags, and
// for a store AH.  The word form is made only when no later line reads
// them.  The single MOVSB or STOSB reports an undefined ES (or AL) where
// REP does not, and the report would drop it: the form needs them loaded.
int word_string_form(Run& run) {
    std::string op(run.op1_text, run.op1_length);
    bool stores = op == "STOSB";
    if (!run.on(SW_T) || !(op == "MOVSB" || stores)) return 0;
    // « L3: REP MOVSB» stays: the label that jumps go to is on it.
    if (carries_label(run)) return 0;
    if (is_undefined(reg(run, R_ES)) || (stores && is_undefined(reg(run, R_AL)))) return 0;
    if (flags_are_needed(run)) return 0;
    if (stores && !half_dead_after(run, reg(run, R_AH), run.current_line)) return 0;
    std::string words = op;
    words[4] = 'W';
    std::string label = next_generated_label(run);
    insert_after_current(run, "REP", words.c_str(), empty_text);
    if (stores) {
        insert_after_current(run, "MOV", "AH", "AL");
        run.lines_added += 1;
    }
    insert_line(run, run.current_line, (label + ":").c_str(), empty_text, empty_text, empty_text);
    insert_after_current(run, op.c_str(), empty_text, empty_text);
    insert_after_current(run, "JAE", label.c_str(), empty_text);
    insert_after_current(run, "SHR", "CX", "1");
    annotate(run.current_line, ANN_REPLACED);
    run.lines_added += 3;
    return 1;
}

}  // namespace

// REP MOVSB: CX counts down to 0; DI, and for a move SI, point past the
// string.
int rule_rep(Run& run) {
    if (word_string_form(run)) return 1;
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

// CLD / MOVSW / CLD  ->  CLD / MOVSW
// A labelled line or a call in between (or code the rules do not know)
// leaves the direction flag unknown again.
int rule_cld(Run& run) {
    if (run.rules.direction_clear) {
        annotate(run.current_line, ANN_REDUNDANT);
        ++run.lines_removed;
        return 1;
    }
    run.rules.direction_clear = 1;
    return 0;
}

}  // namespace tpx
