// The jump rule: the rule handler of JMP and of the ten conditional jumps.
//
// In order: an indirect jump starts a jump table; a JMP to the very next
// line goes; after a conditional jump, redundant lines go, a two-armed load
// of one register becomes a straight sequence and a jump over a JMP becomes
// the opposite jump; then the jump's register contents are recorded for its
// label, and what a compare and the jump tell about the path that falls
// through is given to the register records.  Relies on the label table
// (labels.h), the redundant-line test of the register model and the
// comparison record that the CMP, AND and OR rules leave.
#include <cstring>
#include <string>

#include "rules/run.h"
#include "flow/labels.h"
#include "registers/contents.h"
#include "rules/handlers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

// ---- the opposite of each conditional jump ----------------------------------

struct JumpInversion {
    IntegerOpcode jump;
    const char* name;
    const char* inverse;
};

constexpr JumpInversion jump_inversion[] = {
    {OP_JZ, "JZ", "JNZ"},  {OP_JNZ, "JNZ", "JZ"}, {OP_JAE, "JAE", "JB"}, {OP_JA, "JA", "JBE"},
    {OP_JB, "JB", "JAE"},  {OP_JBE, "JBE", "JA"}, {OP_JG, "JG", "JLE"},  {OP_JGE, "JGE", "JL"},
    {OP_JL, "JL", "JGE"},  {OP_JLE, "JLE", "JG"},
};
static_assert(sizeof(jump_inversion) / sizeof(jump_inversion[0]) == 10);

constexpr bool same_name(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Each inverse is a row of its own whose inverse leads back.
constexpr bool inversion_is_symmetric() {
    for (const JumpInversion& row : jump_inversion) {
        bool found = false;
        for (const JumpInversion& other : jump_inversion)
            if (same_name(other.name, row.inverse)) found = same_name(other.inverse, row.name);
        if (!found) return false;
    }
    return true;
}
static_assert(inversion_is_symmetric());

const char* inverse_of(const Opcode* jump) {
    for (const JumpInversion& row : jump_inversion)
        if (is_opcode(jump, row.jump)) return row.inverse;
    return nullptr;
}

// ---- predicates ---------------------------------------------------------------

bool is_jmp(const Line* line) { return is_opcode(line->opcode, OP_JMP); }

// A label of the line's own (not an annotation): rewriting the line away
// would drop the label that jumps go to.
bool has_own_label(const Line* line) { return line->label[0] && !is_dead(line); }

bool is_conditional(const Opcode* op) { return op && (op->properties & OPC_CONDJUMP); }

std::string text_of(const Operand& d) { return std::string(d.text, d.length); }

bool same_operand_text(const Operand& a, const Operand& b) {
    return a.length == b.length && std::strncmp(a.text, b.text, a.length) == 0;
}

// MOV, LEA, or XOR of a register with itself.
bool is_load(const Line* line) {
    if (is_opcode(line->opcode, OP_MOV) || is_opcode(line->opcode, OP_LEA)) return true;
    return is_opcode(line->opcode, OP_XOR) && same_operand_text(line->operand1, line->operand2);
}

// The same register, or a word register and one of its halves: AX and AL
// overlap, AH and AL do not.
bool overlap(int a, int b) {
    return a == b || register_table[a].whole == b || register_table[b].whole == a;
}

// « LEA SI,WORD [SI+2]», « MOV BL,BYTE [BX]» or « MOV AX,AX»: the load's
// source reads the register that it loads.  « MOV AL,AH» does not.
bool reads_its_destination(Run&, const Line* load) {
    const RegisterRecord* r = load->operand1.reg;
    if (!r || is_opcode(load->opcode, OP_XOR)) return false;  // XOR r,r reads nothing
    int dest = register_index(r);
    const RegisterInfo& whole = register_table[register_table[dest].whole];
    if (whole.address_bit && (load->operand2.flags & whole.address_bit)) return true;
    const RegisterRecord* source = load->operand2.reg;
    return source && overlap(register_index(source), dest);
}

// A jump already passed names the label, or one further down the function
// comes back to it (its label line is `line`).
bool label_needed(Run& run, Line* line, const std::string& name) {
    return label_find(run, name.c_str()) != nullptr || jumped_to_later(run, line, name);
}

bool next_carries_label(Run& run, Line* line, const std::string& name) {
    Line* next = next_code_line(run, line);
    return next && carries_label(next, name.c_str(), static_cast<int>(name.size()));
}

Line* insert_copy(Run& run, Line* after, const Line* line) {
    return insert_line(run, after, "", line->mnemonic, text_of(line->operand1).c_str(),
                       text_of(line->operand2).c_str());
}

// ---- stage 2: JMP to the next line --------------------------------------------

//    JMP L5            ;...--> JMP L5
//   L5:          ->    ;...--> L5:     (the label only when no other jump,
//                                        before or further down, names it)
int jump_to_next_line(Run& run, Line* jump, const std::string& target) {
    // « L4: JMP L5 / L5:» stays: the jumps to L4 need its label.
    if (has_own_label(jump)) return 0;
    Line* next = next_code_line(run, jump);
    if (!next || !carries_label(next, target.c_str(), static_cast<int>(target.size()))) return 0;
    if (!label_needed(run, next, target)) drop_label_line(run, next, ANN_UNNECESSARY);
    annotate(jump, ANN_UNNECESSARY);
    ++run.lines_removed;
    return 1;
}

// ---- stage 3: after a conditional jump ----------------------------------------

// The lines after the jump that would load what their register holds.
Line* drop_redundant_followers(Run& run, Line* p) {
    while (p && is_redundant(run, p)) {
        annotate(p, ANN_REDUNDANT);
        ++run.lines_removed;
        p = next_live_line(run, p);
    }
    return p;
}

//    JNZ L1               MOV AX,5
//    MOV AX,2             JNZ L1
//    JMP L2         ->    MOV AX,2
//   L1:                  L1:
//    MOV AX,5
//   L2:
// When the second load is an XOR (which changes the flags) it comes after
// the opposite jump instead:  MOV AX,1 / JNZ L1 / XOR AX,AX / L1:  for
// JZ L1 / MOV AX,1 / JMP L2 / L1: / XOR AX,AX / L2:.  Otherwise the first
// load comes after the second, so it must not read what the second loads
// (« LEA SI,WORD [SI+2]» would add 2 to the other arm's SI).
int two_armed_load(Run& run, Line* jump, Line* a, const std::string& target) {
    if (has_own_label(jump) || !is_load(a)) return 0;
    Line* j = next_live_line(run, a);
    if (!j || !is_jmp(j)) return 0;
    std::string join = text_of(j->operand1);
    if (!next_carries_label(run, j, target)) return 0;
    Line* t = next_code_line(run, j);
    Line* b = next_live_line(run, t);
    if (!b || !is_load(b) || !same_operand_text(a->operand1, b->operand1)) return 0;
    if (!next_carries_label(run, b, join)) return 0;
    if (label_needed(run, t, target)) return 0;  // another way into B
    bool b_is_xor = is_opcode(b->opcode, OP_XOR);
    if (!b_is_xor && reads_its_destination(run, a)) return 0;
    Line* join_line = next_code_line(run, b);
    if (b_is_xor) {
        insert_copy(run, j, b);
        insert_line(run, j, "", inverse_of(jump->opcode), target.c_str(), "");
        insert_copy(run, j, a);
    } else {
        insert_copy(run, j, a);
        insert_line(run, j, "", jump->mnemonic, target.c_str(), "");
        insert_copy(run, j, b);
    }
    annotate(b, ANN_PREFETCH);
    if (!label_needed(run, join_line, join)) drop_label_line(run, join_line, ANN_UNNECESSARY);
    annotate(j, ANN_PREFETCH);
    annotate(a, ANN_PREFETCH);
    annotate(jump, ANN_PREFETCH);
    ++run.lines_removed;
    return 1;
}

//    JZ L1                JNZ L2
//    JMP L2         ->   L1:        (a comment when no other jump names L1)
// Here and in the two-armed load, "no other jump" counts the jumps further
// down the function as well as those already passed.
//   L1:
int jump_over_jump(Run& run, Line* jump, Line* p, const std::string& target) {
    if (has_own_label(jump)) return 0;  // « L7: JZ L1 / JMP L2 / L1:» keeps L7
    if (!p || !is_jmp(p) || !next_carries_label(run, p, target)) return 0;
    Line* label_line = next_code_line(run, p);
    insert_line(run, p, "", inverse_of(jump->opcode), text_of(p->operand1).c_str(), "");
    if (!label_needed(run, label_line, target)) drop_label_line(run, label_line, ANN_UNNECESSARY);
    annotate(p, ANN_PREFETCH);
    annotate(jump, ANN_PREFETCH);
    ++run.lines_removed;
    return 1;
}

int after_conditional_jump(Run& run, Line* jump, const std::string& target) {
    Line* first = run.lookahead[0];
    if (!first) return 0;
    Line* p = drop_redundant_followers(run, first);
    if (p == first && two_armed_load(run, jump, p, target)) return 1;
    return jump_over_jump(run, jump, p, target);
}

// ---- stage 4: what the path that falls through knows --------------------------

bool has_halves(const RegisterRecord* r) { return r->name[1] == 'X'; }

bool compared_with_number(const RegisterState& s) {
    return (s.compare_flags & KIND_MASK) == KIND_NUMBER;
}

uint16_t compared_value(const RegisterState& s) {
    return static_cast<uint16_t>(number_value(s.compare_text, s.compare_length));
}

RegisterRecord* half_of(Run& run, const RegisterRecord* r, bool high) {
    const RegisterInfo& info = register_info(r);
    return &run.registers.record[high ? info.high : info.low];
}

void set_byte_number(RegisterRecord* r, uint8_t value) {
    char digits[8];
    digits[6] = '\0';
    const char* first = decimal_into(value, &digits[5]);
    r->content_length = static_cast<uint16_t>(&digits[6] - first);
    std::memcpy(r->content_text, first, r->content_length + 1u);
    r->flags = static_cast<uint16_t>((r->flags & REG_CLASS_MASK) | KIND_NUMBER |
                                     (value == 0 ? OPND_ZERO : 0));
}

//    CMP AX,5 / JNZ L3: the next line has AX 5, AH 0 and AL 5.
void learn_equal(Run& run, RegisterRecord* r) {
    const RegisterState& s = run.registers;
    uint16_t n = s.compare_length;
    if (n > sizeof s.compare_text - 1) n = sizeof s.compare_text - 1;
    r->content_length = n;
    std::memcpy(r->content_text, s.compare_text, n);
    r->content_text[n] = '\0';
    r->flags = static_cast<uint16_t>((r->flags & REG_CLASS_MASK) | (s.compare_flags & ~REG_CLASS_MASK));
    if (!has_halves(r) || !compared_with_number(s)) return;
    uint16_t v = compared_value(s);
    set_byte_number(half_of(run, r, true), static_cast<uint8_t>(v >> 8));
    set_byte_number(half_of(run, r, false), static_cast<uint8_t>(v & 0xFF));
}

//    CMP AX,200 / JA L3 (or CMP AX,256 / JAE L3): AX is at most 255 on the
// next line, so AH holds 0.  The compare is unsigned: 0FFFFH teaches nothing.
void learn_high_zero(Run& run, RegisterRecord* r, uint16_t limit) {
    const RegisterState& s = run.registers;
    if (!has_halves(r) || !compared_with_number(s) || compared_value(s) > limit) return;
    set_byte_number(half_of(run, r, true), 0);
}

void learn_from_compare(Run& run, RegisterRecord* r) {
    if (is_opcode(run.current_opcode, OP_JNZ))
        learn_equal(run, r);
    else if (is_opcode(run.current_opcode, OP_JA))
        learn_high_zero(run, r, 255);
    else if (is_opcode(run.current_opcode, OP_JAE))
        learn_high_zero(run, r, 256);
}

}  // namespace

int rule_jump(Run& run) {
    Line* jump = run.current_line;
    std::string target(run.op1_text, run.op1_length);
    if (target.find('[') != std::string::npos) {
        run.flow.switch_table_count = 1;
        return 1;
    }
    if (is_jmp(jump)) {
        if (jump_to_next_line(run, jump, target)) return 1;
    } else if (is_conditional(run.current_opcode)) {
        if (after_conditional_jump(run, jump, target)) return 1;
    }
    note_jump(run, target.c_str());
    if (is_jmp(jump) || !run.carried_flags) return 1;
    learn_from_compare(run, run.carried_flags);
    return 1;
}

}  // namespace tpx
