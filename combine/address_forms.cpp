// Address forms: an address constant or a LEA folded into the line that
// uses it, and the switch-table displacement.
//
//   MOV SI,OFFSET _tab_ / ADD SI,6         ->  LEA SI,WORD _tab_[6]
//   MOV AX,OFFSET _tab_ / ADD BX,AX        ->  LEA BX,WORD _tab_[BX]
//   MOV SI,OFFSET _buf_ / MOV AL,BYTE [SI] ->  MOV AL,BYTE _buf_
//   LEA SI,WORD [BP-6] / MOV AX,WORD [SI]  ->  MOV AX,WORD [BP-6]
//   MOV AX,OFFSET _s_ / ... / MOV WORD [BP-2],AX  ->  MOV WORD [BP-2],OFFSET _s_
//   SUB BX,3 / SHL BX,1 / JMP WORD _sw_[BX]  ->  SHL BX,1 / JMP WORD _sw_[BX-6]
//
// The register that held the address is not loaded any more, so each form
// needs it dead afterwards; the LEA forms drop the flags of an ADD and are
// made only when no later line reads them.  A labelled line is rewritten
// only by the ADD t,r form, whose LEA takes the label over.  The table
// jump's targets are case code that reads neither the index register nor
// the flags the dispatch leaves: the compiler writes it that way.
//
// Relies on the liveness search, the flags-needed test, the source conflict
// test and the plain-span check of the combining rules, the displaced
// operand of the register contents, and the label step's hand-on note.
#include <string>

#include "combine/combine.h"
#include "combine/window.h"
#include "flow/flow.h"
#include "rules/address.h"

namespace tpx {

namespace {

const Operand& source(const Run& run) { return *run.current_op2; }

std::string address_of(const Operand& d) { return address_part(text_of(d).c_str()); }

bool ends_with(const std::string& s, const char* tail) {
    std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// A SEG operand, or the "@" form of a segment word, is no offset.
bool denotes_segment(const Operand& src) {
    std::string t = text_of(src);
    if (t.rfind("SEG ", 0) == 0) return true;
    return t[0] == '@' && ends_with(address_of(src), "+2");
}

// «WORD _tab_» for OFFSET _tab_, «WORD [BX+2]» for the LEA operand WORD [BX+2].
std::string word_form(const Operand& src) { return "WORD " + address_of(src); }

std::string displaced(Run& run, const std::string& operand, int16_t n, const char* added) {
    return displace_operand(run, operand.c_str(), static_cast<int>(operand.size()), n, added);
}

bool is_add_to(const Line* l, const RegisterRecord* t) {
    return line_is(l, OP_ADD) && l->operand1.reg == t;
}

// MOV SI,OFFSET _tab_ / ADD SI,6  ->  LEA SI,WORD _tab_[6]
int add_constant_form(Run& run, Line* l1) {
    RegisterRecord* r = run.op1_reg;
    const Operand& k = l1->operand2;
    if (!is_add_to(l1, r) || !is_number_operand(k)) return 0;
    if (!plain_between(run.current_line, l1) || flags_needed(run, l1)) return 0;
    int16_t n = static_cast<int16_t>(number_value(k.text, static_cast<int>(k.length)));
    std::string operand = displaced(run, word_form(source(run)), n, nullptr);
    insert_line(run, l1, empty_text, "LEA", r->name, operand.c_str());
    annotate(l1, ANN_COMBINED);
    annotate(run.current_line, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// t may stand in the brackets beside what src is addressed through: SI or
// DI beside BX or BP, BX beside SI or DI.
bool fits_beside(Run& run, const RegisterRecord* t, uint16_t used) {
    if (t == register_at(run, R_SI) || t == register_at(run, R_DI))
        return !(used & (OPND_SI | OPND_DI));
    if (t == register_at(run, R_BX)) return !(used & (OPND_BX | OPND_BP));
    return false;
}

// MOV AX,OFFSET _tab_ / ADD BX,AX  ->  LEA BX,WORD _tab_[BX]     (AX dead afterwards)
int add_register_form(Run& run, Line* l1) {
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* t = l1->operand1.reg;
    const Operand& src = source(run);
    if (!line_is(l1, OP_ADD) || l1->operand2.reg != r || !t || same_family(run, t, r)) return 0;
    if (!fits_beside(run, t, src.flags & OPND_ADDRESS_REGS)) return 0;
    if (!plain_between(run.current_line, l1) || !dead_after(run, r, l1)) return 0;
    if (flags_needed(run, l1)) return 0;
    std::string operand = displaced(run, word_form(src), 0, t->name);
    Line* lea = insert_line(run, l1, run.current_line->label, "LEA", t->name, operand.c_str());
    if (run.current_line->label[0]) label_handed_on(run, lea);
    annotate(l1, ANN_COMBINED);
    annotate(run.current_line, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

// Memory through [BP...] is in the stack segment, through [SI] in the data
// segment: the two are the same memory only while SS and DS agree.
bool same_segment_for(Run& run, const Operand& src) {
    if (!(src.flags & OPND_BP)) return true;
    RegisterRecord* ss = register_at(run, R_SS);
    RegisterRecord* ds = register_at(run, R_DS);
    return same_content(ss->flags, ss->content_text, ds->flags, ds->content_text) != 0;
}

// The operand with everything from its "[" on replaced by src's address:
// «BYTE [SI]» with OFFSET _buf_ gives «BYTE _buf_».
std::string with_address(const Operand& d, const Operand& src) {
    std::string t = text_of(d);
    return t.substr(0, t.find('[')) + address_of(src);
}

bool involves(Run& run, const Operand& d, const RegisterRecord* r) {
    return same_family(run, d.reg, r) || address_uses(run, d, r);
}

// MOV SI,OFFSET _buf_ / MOV AL,BYTE [SI]   ->  MOV AL,BYTE _buf_
// MOV SI,OFFSET _buf_ / MOV BYTE [SI],AL   ->  MOV BYTE _buf_,AL
// MOV AX,OFFSET _s_ / MOV WORD [BP-2],AX   ->  MOV WORD [BP-2],OFFSET _s_
int next_reader_forms(Run& run) {
    RegisterRecord* r = run.op1_reg;
    const Operand& src = source(run);
    Line* u = next_reader(run, r, run.current_line);
    if (!u || u->label[0] || !u->opcode || u->operand3[0]) return 0;
    if (!plain_between(run.current_line, u) || !dead_after(run, r, u)) return 0;
    bool clear = source_survives_until(run, run.current_line, u, src) && same_segment_for(run, src);
    std::string in_brackets = std::string("[") + r->name + "]";
    const Operand& a = u->operand1;
    const Operand& b = u->operand2;
    if (clear && address_of(b) == in_brackets && !involves(run, a, r)) {
        insert_line(run, u, empty_text, u->mnemonic, text_of(a).c_str(), with_address(b, src).c_str());
    } else if (clear && address_of(a) == in_brackets && !involves(run, b, r)) {
        insert_line(run, u, empty_text, u->mnemonic, with_address(a, src).c_str(), text_of(b).c_str());
    } else {
        bool constant = (src.flags & (OPND_CONST | OPND_ADDR)) == (OPND_CONST | OPND_ADDR);
        if (!constant || b.reg != r || involves(run, a, r) || is_segment_register(a.reg)) return 0;
        if (line_has(u, OPC_EXCHANGE) || line_is(u, OP_IN) || line_is(u, OP_OUT)) return 0;
        std::string offset = offset_operand(address_of(src));
        insert_line(run, u, empty_text, u->mnemonic, text_of(a).c_str(), offset.c_str());
        annotate(u, ANN_REPLACED);
        annotate(run.current_line, ANN_ABSORBED);
        run.lines_removed += 1;
        return 1;
    }
    annotate(u, ANN_COMBINED);
    annotate(run.current_line, ANN_COMBINED);
    run.lines_removed += 1;
    return 1;
}

bool is_index_register(Run& run, const RegisterRecord* g) {
    return g == register_at(run, R_BX) || g == register_at(run, R_SI) ||
           g == register_at(run, R_DI);
}

}  // namespace

int address_forms(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead1(run);
    if (!r || !l1 || is_segment_register(r) || !has_family(run, r) || is_byte_register(r)) return 0;
    if (denotes_segment(source(run))) return 0;
    if (line_is(l1, OP_ADD)) {
        if (!carries_label(run) && add_constant_form(run, l1)) return 1;
        if (add_register_form(run, l1)) return 1;
    }
    if (carries_label(run)) return 0;
    return next_reader_forms(run);
}

// SUB BX,3 / SHL BX,1 / JMP WORD _sw_[BX]  ->  SHL BX,1 / JMP WORD _sw_[BX-6]
int switch_table_displacement(Run& run) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    if (!r || !is_index_register(run, r) || !is_number_operand(source(run)) || !l2) return 0;
    if (carries_label(run)) return 0;
    if (!line_is(l1, OP_SHL) || l1->operand1.reg != r || !operand_is(l1->operand2, "1")) return 0;
    const Operand& target = l2->operand1;
    if (!line_is(l2, OP_JMP) || text_of(target).find('[') == std::string::npos) return 0;
    if (!address_uses(run, target, r) || !plain_between(run.current_line, l2)) return 0;
    int16_t k = static_cast<int16_t>(op2_value(run));
    int16_t n = static_cast<int16_t>(-2 * k);
    std::string jump = displaced(run, text_of(target), n, nullptr);
    insert_line(run, l2, empty_text, "JMP", jump.c_str(), empty_text);
    annotate(l2, ANN_OFFSET);
    annotate(run.current_line, ANN_ABSORBED);
    run.lines_removed += 1;
    return 1;
}

}  // namespace tpx
