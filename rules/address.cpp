// The LEA and LES rules: loads of an address and of a far pointer.
//
//   LEA SI,WORD _buf_      ->  MOV SI,OFFSET _buf_
//   LEA DI,WORD [BX]       ->  MOV DI,BX
//   LEA BX,WORD [BX+6]     ->  ADD BX,6           (the flags not needed)
//   LEA AX,WORD [BX+SI+2]      AX holds «OFFSET [BX+SI+2]»
//
//   LES BX,DWORD _p_       ->  MOV BX,WORD _p_    ES already holds WORD _p_[2]
//                          ->  MOV ES,WORD _p_[2] BX already holds WORD _p_
//   LES BX,@DWORD _p_      ->  MOV BX,SEG _p_ / MOV ES,BX / MOV BX,OFFSET _p_
//                                                 (switch T)
//
// A rewritten line carries no label: annotating it would drop the label.
//
// Relies on the steps of the other families that LEA tries first (the
// floating-point and segment steps, the register substitution, the address
// forms), the register choice, the flags-needed test and liveness search,
// the far-pointer split and set_content of the register contents.  Both
// rules always give 1.
#include <string>

#include "rules/address.h"
#include "rules/conventions.h"
#include "rules/steps.h"

namespace tpx {

std::string offset_operand(const std::string& address) {
    size_t open = address.find('[');
    if (open == std::string::npos || open == 0 || address.back() != ']')
        return "OFFSET " + address;
    std::string inside = address.substr(open + 1, address.size() - open - 2);
    size_t digits = (inside[0] == '+' || inside[0] == '-') ? 1 : 0;
    if (digits == inside.size()) return "OFFSET " + address;
    for (size_t i = digits; i < inside.size(); ++i)
        if (inside[i] < '0' || inside[i] > '9') return "OFFSET " + address;
    std::string name = address.substr(0, open);
    if (inside[0] != '+' && inside[0] != '-') inside = "+" + inside;
    return "OFFSET " + name + inside;
}

namespace {

RegisterRecord* reg(Run& run, RegisterIndex i) { return register_at(run, i); }

std::string op2_string(const Run& run) { return std::string(run.op2_text, run.op2_length); }

// «OFFSET _buf_» for «WORD _buf_», «OFFSET [BX+SI+2]» for «WORD [BX+SI+2]».
std::string offset_form(const Run& run) {
    return "OFFSET " + std::string(address_part(op2_string(run).c_str()));
}

bool uses_address_registers(const Run& run) { return (run.op2_flags & OPND_ADDRESS_REGS) != 0; }

// ---- LEA ----------------------------------------------------------------------

// LEA SI,WORD _buf_  ->  MOV SI,OFFSET _buf_
// LEA SI,WORD _t_[4] ->  MOV SI,OFFSET _t_+4
bool lea_constant_offset(Run& run) {
    if (uses_address_registers(run)) return false;
    std::string offset = offset_operand(address_part(op2_string(run).c_str()));
    insert_after_current(run, "MOV", run.op1_reg->name, offset.c_str());
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

// LEA DI,WORD [BX]  ->  MOV DI,BX
bool lea_register_copy(Run& run) {
    std::string t = op2_string(run);
    size_t blank = t.find(' ');
    if (blank == std::string::npos) return false;
    std::string rest = t.substr(blank);
    if (rest.size() != 5 || rest[1] != '[' || rest[4] != ']') return false;
    std::string name = rest.substr(2, 2);
    insert_after_current(run, "MOV", run.op1_reg->name, name.c_str());
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

}  // namespace

std::string address_addend(const char* operand) {
    std::string t = operand;
    size_t blank = t.find(' ');
    size_t open = t.find('[', blank == std::string::npos ? 0 : blank);
    std::string addend;
    if (open == std::string::npos) return addend;
    if (blank + 1 != open) {
        std::string address = address_part(t.c_str());
        addend = "OFFSET " + address.substr(0, address.find('['));
    }
    addend += t.substr(open + 3);
    size_t close = addend.find(']');
    if (close != std::string::npos) addend.erase(close, 1);
    if (!addend.empty() && addend[0] == '+') addend.erase(0, 1);
    return addend;
}

namespace {

// LEA BX,WORD [BX+4]  ->  ADD BX,4
// LEA SI,WORD _t_[SI+2]  ->  ADD SI,OFFSET _t_+2
// The ADD sets the flags that LEA leaves alone: only when no later line
// reads them.  A LEA that the substitution wrote stays a LEA: the ADD it
// came from would be given to another register again.
bool lea_added_constant(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (run.current_line->marks & MARK_CLEANED) return false;
    uint16_t own = info_of(run, r).address_bit;
    if (!own || (run.op2_flags & OPND_ADDRESS_REGS) != own) return false;
    std::string addend = address_addend(op2_string(run).c_str());
    if (addend.empty() || flags_are_needed(run)) return false;
    insert_after_current(run, "ADD", r->name, addend.c_str());
    return rewritten(run, ANN_STRENGTH, run.lines_improved);
}

// LEA AX,WORD [BX+SI+2]: AX holds «OFFSET [BX+SI+2]».
void lea_register_update(Run& run) {
    warning_check_operand(run, run.current_op2);
    track_flags(run);
    set_content(run, run.op1_reg, offset_form(run).c_str(), run.op2_flags);
}

// ---- LES ----------------------------------------------------------------------

bool is_push_of(const Line* l, const RegisterRecord* r) {
    return line_is(l, OP_PUSH) && l->operand1.reg == r && !l->operand2.text[0];
}

// LES BX,@DWORD _p_ / PUSH ES / PUSH BX
//     ->  MOV BX,SEG _p_ / PUSH BX / MOV BX,OFFSET _p_ / PUSH BX   (switch T)
// when nothing reads the ES the LES loaded but the push.
bool les_pushed_constant(Run& run, const FarPointer& words) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* es = reg(run, R_ES);
    Line* l1 = lookahead1(run);
    Line* l2 = run.lookahead[1];
    if (!run.on(SW_T) || run.op2_text[0] != '@') return false;
    if (!is_push_of(l1, es) || !is_push_of(l2, r)) return false;
    if (!plain_between(run.current_line, l2) || next_reader(run, es, l1)) return false;
    insert_line(run, l2, empty_text, "PUSH", r->name, empty_text);
    insert_line(run, l2, empty_text, "MOV", r->name, words.offset_word);
    insert_line(run, l2, empty_text, "PUSH", r->name, empty_text);
    insert_line(run, l2, empty_text, "MOV", r->name, words.segment_word);
    annotate(l2, ANN_REPLACED);
    annotate(l1, ANN_REPLACED);
    return rewritten(run, ANN_REPLACED, run.lines_added);
}

bool holds_text(const RegisterRecord* g, const char* text) {
    return is_known(g) && same_text(g->content_text, text);
}

// LES BX,DWORD _p_  ->  MOV BX,WORD _p_     ES already holds WORD _p_[2]
bool les_segment_held(Run& run, const FarPointer& words) {
    if (!holds_text(reg(run, R_ES), words.segment_word)) return false;
    insert_after_current(run, "MOV", run.op1_reg->name, words.offset_word);
    return rewritten(run, ANN_SIMPLIFIED, run.lines_improved);
}

// LES BX,DWORD _p_   ->  MOV ES,WORD _p_[2]            BX already holds WORD _p_
// LES BX,@DWORD _p_  ->  MOV g,SEG _p_ / MOV ES,g      BX already holds OFFSET _p_
int les_offset_held(Run& run, const FarPointer& words) {
    RegisterRecord* r = run.op1_reg;
    if (!holds_text(r, words.offset_word)) return 0;
    if (run.op2_text[0] != '@') {
        insert_after_current(run, "MOV", "ES", words.segment_word);
        return rewritten(run, ANN_SIMPLIFIED, run.lines_improved);
    }
    std::string segment = words.segment_word;
    RegisterRecord* g = register_choice(run, segment.c_str(), nullptr);
    if (!g) return 0;
    insert_after_current(run, "MOV", "ES", g->name);
    insert_after_current(run, "MOV", g->name, segment.c_str());
    return rewritten(run, ANN_SIMPLIFIED, run.lines_added);
}

// LES BX,@DWORD _p_  ->  MOV BX,SEG _p_ / MOV ES,BX / MOV BX,OFFSET _p_   (switch T)
bool les_constant_loads(Run& run, const FarPointer& words) {
    if (!run.on(SW_T) || run.op2_text[0] != '@') return false;
    RegisterRecord* r = run.op1_reg;
    insert_after_current(run, "MOV", r->name, words.offset_word);
    insert_after_current(run, "MOV", "ES", r->name);
    insert_after_current(run, "MOV", r->name, words.segment_word);
    annotate(run.current_line, ANN_MEMORY);
    run.lines_added += 2;
    return true;
}

// LES DI,DWORD [BP+4]: DI holds «WORD [BP+4]», ES «WORD [BP+6]».
void les_register_update(Run& run, const FarPointer& words) {
    warning_check_operand(run, run.current_op2);
    track_flags(run);
    RegisterRecord* r = run.op1_reg;
    uint16_t own = register_table[info_of(run, r).whole].address_bit;
    uint16_t f = own && (run.op2_flags & own) ? REG_UNKNOWN : run.op2_flags;
    std::string offset = words.offset_word;
    std::string segment = words.segment_word;
    set_content(run, reg(run, R_ES), segment.c_str(), f);
    set_content(run, r, offset.c_str(), f);
    RegisterState& s = run.registers;
    if (s.flags_register == reg(run, R_ES)) s.flags_setter = 0;
}

}  // namespace

int rule_lea(Run& run) {
    if (lea_steps(run)) return 1;
    if (register_substitution(run)) return 1;
    if (address_forms(run)) return 1;
    if (run.op1_reg && !carries_label(run)) {
        if (lea_constant_offset(run) || lea_register_copy(run) || lea_added_constant(run))
            return 1;
    }
    if (run.op1_reg) lea_register_update(run);
    return 1;
}

int rule_les(Run& run) {
    if (!run.op1_reg) return 0;
    FarPointer split = split_far_pointer(run, run.op2_text, static_cast<int>(run.op2_length));
    // The split's texts live until the next split: keep copies.
    std::string offset = split.offset_word;
    std::string segment = split.segment_word;
    FarPointer words{offset.c_str(), segment.c_str()};
    if (!carries_label(run)) {
        if (les_pushed_constant(run, words) || les_segment_held(run, words)) return 1;
        if (les_offset_held(run, words)) return 1;
        if (les_constant_loads(run, words)) return 1;
    }
    les_register_update(run, words);
    return 1;
}

}  // namespace tpx
