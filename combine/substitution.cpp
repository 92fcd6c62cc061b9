// Register substitution: a load of register r goes into another register g
// instead, and the later lines that read the new value are renamed to g,
// so that r keeps its old content for a later line that names it.
//
//   MOV AX,WORD _b_ / ADD WORD _c_,AX   (AX holding WORD _a_, read again later)
//     ->  MOV DX,WORD _b_ / ADD WORD _c_,DX
//
// The register choice walks the lines after the current one, collects the
// registers that may not take the value (the busy set) and the addressing
// forms the new register must fit, and ranks the candidates BX, DI, CX,
// DX, AX, SI.  The renaming is made only when every reader of the new
// value can be renamed; a walk that stops at a jump needs the value dead
// beyond it.
//
// Relies on the liveness search (next_reader, dead_after), the label
// table (find only), the register records and the line editing.
#include <string>
#include <vector>

#include "combine/combine.h"
#include "combine/window.h"
#include "flow/flow.h"
#include "registers/labels.h"

namespace tpx {

namespace {

constexpr RegisterIndex CANDIDATES[] = {R_BX, R_DI, R_CX, R_DX, R_AX, R_SI};

RegisterRecord* reg(Run& run, RegisterIndex i) { return &run.registers.record[i]; }

uint16_t bit_of(Run&, RegisterIndex i) { return register_table[i].register_bit; }
uint16_t bit_of(Run& run, const RegisterRecord* g) {
    int i = g ? index_of(run, g) : R_NONE;
    return i >= 0 && i < REGISTER_COUNT ? register_table[i].register_bit : 0;
}
uint16_t address_bit_of(Run& run, const RegisterRecord* g) {
    int i = g ? index_of(run, g) : R_NONE;
    return i >= 0 && i < REGISTER_COUNT ? register_table[i].address_bit : 0;
}
// A register and, for a byte register, the word register it is part of:
// a write of AL makes AX busy too.
uint16_t busy_bits(Run& run, const RegisterRecord* g) {
    return static_cast<uint16_t>(bit_of(run, g) | bit_of(run, whole_of(run, g)));
}

bool is_index_register(Run& run, const RegisterRecord* g) {
    return g == reg(run, R_BX) || g == reg(run, R_SI) || g == reg(run, R_DI);
}

bool in_ax_dx_group(const RegisterRecord* g) { return g && (g->flags & OPND_ACC); }

// The operand's brackets name one of the registers of `bits`.
bool brackets_use(const Operand& d, uint16_t bits) {
    return !d.reg && (d.flags & bits) && std::string(d.text, d.length).find('[') != std::string::npos;
}

// ---- address constraints and dependent registers -----------------------------

// The registers that cannot take r's place in the addresses of the word a.
uint16_t address_constraints(Run& run, uint16_t a, uint16_t m) {
    RegisterRecord* r = run.op1_reg;
    uint16_t i = address_bit_of(run, r);
    if (i && (a & i)) m |= bit_of(run, R_AX) | bit_of(run, R_CX) | bit_of(run, R_DX);
    if (r == reg(run, R_BX) && (a & (OPND_SI | OPND_DI))) m |= bit_of(run, R_SI) | bit_of(run, R_DI);
    if ((r == reg(run, R_SI) || r == reg(run, R_DI)) && (a & (OPND_BX | OPND_BP)))
        m |= bit_of(run, R_BX);
    return m;
}

// g and every candidate whose content is addressed through g (and, for an
// index register among them, through it in turn).
uint16_t dependent_registers(Run& run, RegisterRecord* g, uint16_t m) {
    m |= bit_of(run, g);
    uint16_t through = address_bit_of(run, g);
    for (RegisterIndex i : CANDIDATES) {
        RegisterRecord* h = reg(run, i);
        if ((m & bit_of(run, i)) || !through || !(h->flags & through)) continue;
        m |= bit_of(run, i);
        if (is_index_register(run, h)) m = dependent_registers(run, h, m);
    }
    return m;
}

// ---- candidate ranking --------------------------------------------------------

bool live_after_current(Run& run, RegisterRecord* h) {
    return next_reader(run, h, run.current_line) != nullptr;
}

bool holds_text(const RegisterRecord* h, const char* t) {
    return t && is_known(h) && same_text(h->content_text, t);
}

RegisterRecord* candidate_ranking(Run& run, uint16_t m, uint16_t a, const char* t,
                                  RegisterRecord* s) {
    RegisterRecord* r = run.op1_reg;
    bool want = (m & bit_of(run, r)) != 0;
    if (want && s && (s == reg(run, R_SP) || s == reg(run, R_BP) || is_segment_register(s)))
        return nullptr;
    uint16_t excluded = static_cast<uint16_t>(address_constraints(run, a, m) | bit_of(run, r));
    RegisterRecord* best = nullptr;
    int score = 0;
    auto offer = [&](RegisterRecord* h, int points) {
        if (points > score) {
            best = h;
            score = points;
        }
    };
    auto rank = [&](RegisterRecord* h) {
        if (excluded & bit_of(run, h)) return;
        bool barrier = (h->flags & REG_BARRIER) != 0;
        bool unknown = (h->flags & REG_UNKNOWN) && !is_undefined(h);
        // A register that a later line reads may take the value only when
        // it holds it already: undefined or behind a barrier as it may be,
        // a return or a label the code falls through can still hand its
        // value on.
        bool live = live_after_current(run, h);
        if (score < 4 && holds_text(h, t) && (!want || barrier))
            offer(h, 4);
        else if (live)
            return;
        else if (score < 3 && is_undefined(h))
            offer(h, 3);
        else if (score < 2 && barrier && unknown)
            offer(h, 2);
        else if (score < 1 && barrier)
            offer(h, 1);
        if (live) return;
        if (score < 4 && holds_text(h, t))
            offer(h, 4);
        else if (score < 2 && unknown)
            offer(h, 2);
        else if (score < 1)
            offer(h, 1);
    };
    if (s) {
        rank(s);
    } else if (!is_byte_register(r)) {
        for (RegisterIndex i : CANDIDATES) rank(reg(run, i));
    }
    return best;
}

// ---- the register choice walk -------------------------------------------------

struct ChoiceWalk {
    uint16_t i = 0;           // r's address-use bit
    std::string k;            // address part of r's content, while r is known
    bool r_known = false;
    bool seen = false;
    uint16_t busy = 0;
    uint16_t a = 0;           // address-use word
    int w = 0;                // writes of r's family met
    int free_count = 0;       // candidates left when r was first written
};

enum class Step { Go, End, None };

// A later operand: collects the addresses through r and notes whether it
// names r's old content.  A store that only overwrites that memory
// (MOV WORD _r_,BX) does not want the old content back.
void look_at_operand(Run& run, ChoiceWalk& c, const Operand& d, bool overwritten) {
    RegisterRecord* r = run.op1_reg;
    if (!d.reg) {
        if (c.w == 0 && c.i && (d.flags & c.i)) c.a |= d.flags;
        if (!c.seen && c.r_known && d.length && !overwritten &&
            c.k == address_part(std::string(d.text, d.length).c_str()))
            c.seen = true;
        return;
    }
    if (c.w == 0 && is_byte_register(d.reg) && same_family(run, d.reg, r) && d.reg != r)
        c.busy |= bit_of(run, R_SI) | bit_of(run, R_DI);
}

// A memory write: registers whose content names that memory are busy with
// what was taken through them.
Step memory_write(Run& run, ChoiceWalk& c, const Operand& d) {
    if (brackets_use(d, OPND_SI | OPND_DI | OPND_BX)) return Step::None;
    std::string place = address_part(std::string(d.text, d.length).c_str());
    for (RegisterIndex i : CANDIDATES) {
        RegisterRecord* h = reg(run, i);
        if (is_known(h) && place == address_part(h->content_text))
            c.busy = dependent_registers(run, h, c.busy);
    }
    return Step::Go;
}

Step writes_first_operand(Run& run, ChoiceWalk& c, const Line* q) {
    if (c.w != 0 || !line_has(q, OPC_WRITES1)) return Step::Go;
    const Operand& d = q->operand1;
    if (RegisterRecord* g = d.reg) {
        c.busy |= busy_bits(run, g);
        if (is_index_register(run, g)) c.busy = dependent_registers(run, g, c.busy);
        return Step::Go;
    }
    if (is_memory_operand(d)) return memory_write(run, c, d);
    return Step::Go;
}

bool is_r(Run& run, RegisterIndex i) { return run.op1_reg == reg(run, i); }
bool is_r_or_half(Run& run, const RegisterRecord* g) {
    return g && (g == run.op1_reg || is_part(run.op1_reg, g));
}

Step by_opcode(Run& run, ChoiceWalk& c, const Line* q) {
    RegisterRecord* r = run.op1_reg;
    if (is_jump(q->opcode) || line_is(q, OP_CALL)) {
        std::string target = text_of(q->operand1);
        if (!line_is(q, OP_CALL)) {
            LabelEntry* e = label_find(run, target.c_str());
            if (e && (e->flags & LABEL_DEFINED)) return Step::End;
        }
        if (c.w == 0 && target[0] == '_') return Step::None;
        if (line_is(q, OP_CALL) || line_is(q, OP_JMP)) return Step::End;
        return Step::Go;
    }
    if (line_is(q, OP_RET)) {
        if (c.w == 0) {
            bool far = run.on(SW_B);
            if (in_ax_dx_group(r) || (far && (is_r(run, R_SI) || is_r(run, R_ES)))) return Step::None;
            c.busy |= bit_of(run, R_AX) | bit_of(run, R_DX);
            if (far) c.busy |= bit_of(run, R_ES) | bit_of(run, R_SI);
        }
        return Step::End;
    }
    if (line_is(q, OP_REP)) {
        if (is_r(run, R_DI) || is_r(run, R_CX)) return Step::None;
        std::string op = text_of(q->operand1);
        if (op.rfind("MOVS", 0) == 0) {
            if (is_r(run, R_SI)) return Step::None;
            c.busy |= bit_of(run, R_SI);
        } else if (op.rfind("STOS", 0) == 0) {
            if (is_r(run, R_AX) || is_r(run, R_AL)) return Step::None;
        }
        c.busy |= bit_of(run, R_DI) | bit_of(run, R_CX);
    } else if (line_is(q, OP_MOVSB) || line_is(q, OP_MOVSW)) {
        if (is_r(run, R_DI) || is_r(run, R_SI)) return Step::None;
        c.busy |= bit_of(run, R_SI) | bit_of(run, R_DI);
    } else if (line_is(q, OP_STOSB) || line_is(q, OP_STOSW)) {
        if (is_r(run, R_DI) || is_r(run, R_AX) || is_r(run, R_AL)) return Step::None;
        c.busy |= bit_of(run, R_DI);
    }
    return Step::Go;
}

Step implied_registers(Run& run, ChoiceWalk& c, const Line* q) {
    if (c.w != 0) return Step::Go;
    RegisterRecord* r = run.op1_reg;
    if (q->opcode->handler == rule_shift) {
        if (is_r_or_half(run, q->operand2.reg)) return Step::None;
        if (q->operand2.reg) c.busy |= bit_of(run, R_CX);
    } else if (line_has(q, OPC_IMPL_AX | OPC_IMPL_DX)) {
        if (in_ax_dx_group(r)) return Step::None;
        c.busy |= bit_of(run, R_AX) | bit_of(run, R_DX);
    } else if (line_is(q, OP_OUT) || line_is(q, OP_SAHF)) {
        if (is_r(run, R_AX) || q->operand1.reg == r) return Step::None;
    } else if (line_is(q, OP_IN)) {
        if (q->operand2.reg == r) return Step::None;
    }
    return Step::Go;
}

uint16_t free_candidates(Run& run, const ChoiceWalk& c) {
    uint16_t excluded = static_cast<uint16_t>(address_constraints(run, c.a, c.busy) |
                                              bit_of(run, run.op1_reg));
    int n = 0;
    for (RegisterIndex i : CANDIDATES)
        if (!(excluded & bit_of(run, i))) ++n;
    return static_cast<uint16_t>(n);
}

Step walk_step(Run& run, ChoiceWalk& c, const Line* q) {
    look_at_operand(run, c, q->operand1, line_has(q, OPC_DEST1));
    look_at_operand(run, c, q->operand2, false);
    if (c.w == 0 && q->operand2.reg && line_has(q, OPC_EXCHANGE))
        c.busy |= busy_bits(run, q->operand2.reg);
    Step s = writes_first_operand(run, c, q);
    if (s != Step::Go) return s;
    s = by_opcode(run, c, q);
    if (s != Step::Go) return s;
    s = implied_registers(run, c, q);
    if (s != Step::Go) return s;
    if (line_writes(run, q, run.op1_reg)) ++c.w;
    if (c.w == 1) {
        c.free_count = free_candidates(run, c);
        if (c.free_count == 0) return Step::None;
    }
    if (c.w > 0 && c.w >= c.free_count - 1) return Step::End;
    return Step::Go;
}

// The end of the walk: a label after it may bring the old content back
// into use, when r holds one (an undefined or unknown r has nothing worth
// keeping).  « _x_:» already in the label table was jumped to from behind.
Step label_after(Run& run, ChoiceWalk& c, Line* x) {
    while (x && is_dead(x)) x = x->next;
    if (!x || !x->label[0]) return Step::Go;
    if (x->label[0] == '_') {
        std::string name(x->label);
        if (!name.empty()) name.pop_back();
        if (label_find(run, name.c_str())) return Step::None;
    }
    if (c.r_known) c.seen = true;
    return Step::Go;
}

}  // namespace

RegisterRecord* register_choice(Run& run, const char* t, RegisterRecord* s) {
    RegisterRecord* r = run.op1_reg;
    if (!r) return nullptr;
    ChoiceWalk c;
    c.i = address_bit_of(run, r);
    c.r_known = is_known(r);
    if (c.r_known) c.k = address_part(r->content_text);
    c.seen = s != nullptr;
    Line* p = run.current_line;
    Line* x = nullptr;
    for (;;) {
        Line* q = next_live_line(run, p);
        if (!q) {
            x = p->next;
            break;
        }
        Step step = walk_step(run, c, q);
        if (step == Step::None) return nullptr;
        if (step == Step::End) {
            // A walk that leaves at a jump, call or return looks at that line.
            bool leaves = is_jump(q->opcode) || line_is(q, OP_CALL) || line_is(q, OP_RET);
            x = leaves ? q : q->next;
            break;
        }
        p = q;
    }
    if (label_after(run, c, x) == Step::None) return nullptr;
    if (!c.seen) return nullptr;
    return candidate_ranking(run, c.busy, c.a, t, s);
}

namespace {

// ---- renaming -----------------------------------------------------------------

// The operand text with the old name replaced inside its brackets.
std::string rewritten_address(const std::string& text, const char* o, const char* n) {
    std::string t = text;
    size_t open = t.find('[');
    if (open == std::string::npos) return t;
    for (size_t j = open; j + 1 < t.size(); ++j)
        if (t[j] == o[0] && t[j + 1] == o[1]) {
            t[j] = n[0];
            t[j + 1] = n[1];
        }
    return t;
}

struct Renamed {
    Line* line;
    std::string op1, op2;
    bool changed;
};

// The operand with r (or one of its halves) renamed to g; `ok` false when
// it cannot be (a half of r and a g without halves).
std::string renamed_operand(Run& run, const Operand& d, RegisterRecord* g, bool rename_register,
                            bool& ok) {
    RegisterRecord* r = run.op1_reg;
    std::string text = text_of(d);
    if (d.reg && rename_register) {
        if (d.reg == r) return g->name;
        if (is_part(r, d.reg)) {
            if (!has_halves(g)) ok = false;
            return std::string(1, g->name[0]) + d.reg->name[1];
        }
        return text;
    }
    if (!d.reg && address_uses(run, d, r)) return rewritten_address(text, r->name, g->name);
    return text;
}

// Line u reads r only through its operands, which the renaming rewrites.
bool reads_through_operands(Run& run, const Line* u) {
    RegisterRecord* r = run.op1_reg;
    if (!u->opcode || u->operand3[0] || is_jump(u->opcode)) return false;
    for (IntegerOpcode op : {OP_CALL, OP_RET, OP_REP, OP_MOVSB, OP_MOVSW, OP_STOSB, OP_STOSW,
                             OP_SAHF, OP_OUT, OP_IN, OP_CWD, OP_LINE})
        if (line_is(u, op)) return false;
    if (line_has(u, OPC_IMPL_AX | OPC_IMPL_DX) && in_ax_dx_group(r)) return false;
    return true;
}

// U changes the value it reads from r (ADD AX,5 renamed is ADD g,5).
bool changes_r(Run& run, const Line* u) {
    RegisterRecord* r = run.op1_reg;
    bool first = u->operand1.reg && (u->operand1.reg == r || is_part(r, u->operand1.reg));
    if (first && line_has(u, OPC_WRITES1)) return true;
    return line_has(u, OPC_EXCHANGE) && u->operand2.reg &&
           (u->operand2.reg == r || is_part(r, u->operand2.reg));
}

// The readers of the new value, renamed; false when one of them cannot be.
bool plan_renaming(Run& run, RegisterRecord* g, std::vector<Renamed>& plan) {
    RegisterRecord* r = run.op1_reg;
    Line* p = run.current_line;
    bool g_changes = false;
    for (;;) {
        Line* u = next_reader(run, r, p);
        if (!u || line_is(u, OP_RET) || line_has(u, OPC_CONDJUMP) || u->label[0]) {
            // The value must not be wanted beyond the last renamed line.
            if (u && !dead_after(run, r, p)) return false;
            break;
        }
        if (!reads_through_operands(run, u)) return false;
        bool dest = line_has(u, OPC_DEST1);
        bool reloads = dest && u->operand1.reg && is_r_or_half(run, u->operand1.reg);
        if (reloads && u->operand1.reg != r) return false;  // MOV AL,5 keeps AH of the new value
        bool ok = true;
        Renamed n{u, renamed_operand(run, u->operand1, g, !dest, ok),
                  renamed_operand(run, u->operand2, g, true, ok), false};
        if (!ok) return false;
        n.changed = n.op1 != text_of(u->operand1) || n.op2 != text_of(u->operand2);
        if (!n.changed) return false;  // a read the operands do not show
        g_changes = g_changes || changes_r(run, u);
        plan.push_back(n);
        if (reloads) break;
        p = u;
    }
    if (!plain_between(run.current_line, p)) return false;
    // A register that a later line still reads may only be reloaded with
    // the value it holds, not changed by a renamed line: a return after a
    // label can hand it on, barrier or not (MOV SI,WORD _g_ / ... / L13_: /
    // MOV CX,SI / SAR CX,1 must not become SAR SI,1 under +B).
    return !g_changes || !live_after_current(run, g);
}

// ---- the substitution ---------------------------------------------------------

bool substitutable(Run& run) {
    RegisterRecord* r = run.op1_reg;
    if (!r || r == reg(run, R_BP) || r == reg(run, R_SP)) return false;
    if (is_segment_register(r) || is_byte_register(r)) return false;
    return !(run.current_line->marks & MARK_CLEANED);
}

bool is_load_of_address(const Line* l) { return line_is(l, OP_MOV) || line_is(l, OP_LEA); }

// MOV SI,WORD [BP+4] / MOV AX,WORD [SI+2]: the pointer goes where the next
// lines can address through it.
RegisterRecord* choice_by_addresses(Run& run, const char* t) {
    RegisterRecord* r = run.op1_reg;
    Line* l1 = lookahead_at(run, 1);
    Line* l2 = lookahead_at(run, 2);
    const Operand& src = *run.current_op2;
    if (!(line_is(run.current_line, OP_MOV) || line_is(run.current_line, OP_LEA))) return nullptr;
    if (!l1 || src.reg || (src.flags & (OPND_SI | OPND_DI | OPND_BX))) return nullptr;
    if (!l1->operand1.reg || !is_index_register(run, r)) return nullptr;
    uint16_t own = address_bit_of(run, r);
    auto loads_through_r = [&](const Line* l) {
        return is_load_of_address(l) && l->operand1.reg == r && brackets_use(l->operand2, own);
    };
    if (loads_through_r(l1)) return candidate_ranking(run, 0, l1->operand2.flags, t, nullptr);
    if (line_is(l1, OP_ADD) && l1->operand1.reg == r && is_immediate_operand(l1->operand2) && l2 &&
        loads_through_r(l2))
        return candidate_ranking(run, bit_of(run, r), l2->operand2.flags, t, nullptr);
    if (is_load_of_address(l1) && l1->operand1.reg != r && !brackets_use(l1->operand2, own) &&
        l2 && loads_through_r(l2))
        return candidate_ranking(run, bit_of(run, l1->operand1.reg), l2->operand2.flags, t, nullptr);
    return nullptr;
}

// A labelled load hands its label to a line of its own before the new
// load, which may still turn out redundant and go:
//    L5: MOV SI,BX   ->   L5: / MOV BX,BX (redundant)
void hand_on_label(Run& run, Line* line) {
    if (!line->label[0]) return;
    Line* label_line = insert_line(run, line, line->label, empty_text, empty_text, empty_text);
    label_handed_on(run, label_line);
}

}  // namespace

int register_substitution(Run& run) {
    if (!substitutable(run)) return 0;
    RegisterRecord* r = run.op1_reg;
    RegisterRecord* s = run.op2_reg;
    bool xor_line = line_is(run.current_line, OP_XOR);
    bool pop_line = line_is(run.current_line, OP_POP);
    std::string text;
    const char* t = nullptr;
    if (xor_line) {
        if (s != r) return 0;
        // The XOR put in its place may turn out redundant and go, flags and all.
        if (flags_needed(run, run.current_line)) return 0;
        t = "0";
    } else if (!pop_line) {
        if (s) {
            if (is_known(s)) t = s->content_text;
        } else {
            text = source_text(run, *run.current_op2);
            t = text.c_str();
        }
    }
    RegisterRecord* g = choice_by_addresses(run, t);
    bool unknown_source = s && !xor_line && !is_known(s);
    if (!g && !unknown_source) g = register_choice(run, t, nullptr);
    if (!g && s && !xor_line && !is_segment_register(s) && !is_undefined(s))
        g = register_choice(run, t, s);
    if (!g || g == r) return 0;
    std::vector<Renamed> plan;
    if (!plan_renaming(run, g, plan)) return 0;
    for (const Renamed& n : plan) {
        if (!n.changed) continue;
        insert_line(run, n.line, empty_text, n.line->mnemonic, n.op1.c_str(), n.op2.c_str());
        annotate(n.line, ANN_SUBSTITUTED);
    }
    const char* second = xor_line ? g->name : pop_line ? empty_text : nullptr;
    std::string op2 = second ? second : text_of(*run.current_op2);
    Line* load = insert_line(run, run.current_line, empty_text, run.current_line->mnemonic, g->name,
                             op2.c_str());
    load->marks |= MARK_CLEANED;
    hand_on_label(run, run.current_line);
    annotate(run.current_line, ANN_SUBSTITUTED);
    return 1;
}

}  // namespace tpx
