// Proving one recorded rewrite (see prover.h).
//
// Relies on the semantics (prove/semantics.h) for the instructions and the
// operand values, and reads the facts in the forms the recorder writes
// them (driver/obligations.h).  A window that jumps, calls, returns or
// holds a label other than on its first line is not straight-line code:
// it is reported as changing control flow, except for one conditional
// jump (or JMP, or return) that ends both windows alike.
#include "prove/prover.h"

#include <z3++.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "prove/semantics.h"

namespace tpx::prove {

const char* verdict_name(Verdict v) {
    switch (v) {
    case Verdict::PROVED: return "proved";
    case Verdict::REFUTED: return "refuted";
    case Verdict::NOT_ENCODABLE: return "not encodable";
    case Verdict::UNKNOWN: return "unknown";
    }
    return "?";
}

namespace {

// A name's position is the register's index in State::reg: register_number returns it, and the
// comparison and the report use it to pick the expression. Reordering this list alone would pair
// names with the wrong registers.
constexpr const char* reg_names[REG_COUNT] = {"AX", "CX", "DX", "BX", "SP", "BP",
                                              "SI", "DI", "ES", "CS", "SS", "DS"};
constexpr const char* flag_names[FLAG_COUNT] = {"CF", "PF", "AF", "ZF", "SF", "OF", "DF"};

std::string mnemonic_of(const std::string& instruction) {
    return instruction.substr(0, instruction.find(' '));
}

bool is_jump_mnemonic(const std::string& m) {
    // Matching the first four letters takes in LOOPE, LOOPNZ and their kin. shape_of treats those
    // apart from the J mnemonics, because a LOOP also changes CX, which dropping it from the
    // windows would hide.
    return (!m.empty() && m[0] == 'J') || m.compare(0, 4, "LOOP") == 0;
}

bool is_call_mnemonic(const std::string& m) {
    return m == "CALL" || m == "_CALL" || m == "LCALL" || m == "INT" || m == "INTO";
}

bool is_return_mnemonic(const std::string& m) {
    return m == "RET" || m == "_RET" || m == "RETF" || m == "LRET" || m == "IRET";
}

bool transfers_control(const std::string& instruction) {
    std::string m = mnemonic_of(instruction);
    return is_jump_mnemonic(m) || is_call_mnemonic(m) || is_return_mnemonic(m);
}

int register_number(const std::string& name) {
    for (int i = 0; i < REG_COUNT; ++i)
        if (name == reg_names[i]) return i;
    return -1;
}

int flag_number(const std::string& name) {
    for (int i = 0; i < FLAG_COUNT; ++i)
        if (name == flag_names[i]) return i;
    return -1;
}

// AH, AL ... DL: the byte halves of AX, BX, CX and DX.
bool is_byte_register_name(const std::string& name) {
    return name.size() == 2 && std::strchr("ABCD", name[0]) && (name[1] == 'H' || name[1] == 'L');
}

bool is_register_name(const std::string& name) {
    return is_byte_register_name(name) || register_number(name) >= 0;
}

// ---- the shape of the windows ---------------------------------------------------

struct Shape {
    std::vector<std::string> before, after;  // instructions without the final transfer
    std::string final_jump;                  // the conditional jump both end in, if any
    std::string not_encodable;
};

// Collects the instruction texts of a window, skipping lines without one. `problem` is set on an
// unexpected label but not cleared otherwise, so shape_of can pass the same string for both
// windows and test it once.
std::vector<std::string> instructions(const std::vector<WindowLine>& window, bool first_label_ok,
                                      std::string& problem) {
    std::vector<std::string> out;
    for (size_t i = 0; i < window.size(); ++i) {
        const WindowLine& w = window[i];
        if (!w.label.empty() && !(i == 0 && first_label_ok)) problem = "changes control flow (a label)";
        if (!w.instruction.empty()) out.push_back(w.instruction);
    }
    return out;
}

Shape shape_of(const Obligation& ob) {
    Shape s;
    // A label on the first line is harmless only when both windows start with the same one (or
    // both with none). An empty window has no first line, so then a label in the other window
    // counts as a change of control flow.
    bool same_entry = !ob.before.empty() && !ob.after.empty() &&
                      ob.before[0].label == ob.after[0].label;
    s.before = instructions(ob.before, same_entry, s.not_encodable);
    s.after = instructions(ob.after, same_entry, s.not_encodable);
    if (!s.not_encodable.empty()) return s;
    // An identical last transfer can be taken off both windows, since it does the same from equal
    // states. For a conditional jump the text is kept in `final_jump`, and prove_obligation
    // compares whether it is taken; a JMP or a return needs no such condition.
    if (!s.before.empty() && !s.after.empty() && s.before.back() == s.after.back() &&
        transfers_control(s.before.back())) {
        std::string m = mnemonic_of(s.before.back());
        if (is_call_mnemonic(m) || m.compare(0, 4, "LOOP") == 0) {
            s.not_encodable = "a call or loop instruction ends the window";
            return s;
        }
        if (m != "JMP" && is_jump_mnemonic(m)) s.final_jump = s.before.back();
        s.before.pop_back();
        s.after.pop_back();
    }
    // After the common ending is gone, a transfer left in either window means the two leave by
    // different ways, for example when only one of them ends in a JMP. One state per window cannot
    // describe that.
    for (const auto* w : {&s.before, &s.after})
        for (const std::string& i : *w)
            if (transfers_control(i)) s.not_encodable = "changes control flow (\"" + i + "\")";
    return s;
}

// ---- facts ----------------------------------------------------------------------

struct Facts {
    std::set<int> dead;      // registers by number
    std::set<std::string> dead_halves;  // "AL", "AH", ...: one byte of a register that is read
    std::set<int> unneeded;  // flags by number
    std::vector<std::string> dropped;  // facts that could not be encoded
};

std::vector<std::string> words_of(const std::string& s) {
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// Constrains `s` by the facts; the look-ahead facts go to `f`.
Facts apply_facts(Semantics& sem, const State& s, const std::vector<std::string>& facts,
                  z3::solver& solver) {
    Facts f;
    z3::context& ctx = sem.context();
    for (const std::string& fact : facts) {
        std::vector<std::string> w = words_of(fact);
        // Dead registers, dead halves and unneeded flags say nothing about the initial state. They
        // add no constraint to the solver and only remove entries from the list of differences.
        if (w.size() == 2 && w[0] == "dead" && register_number(w[1]) >= 0) {
            f.dead.insert(register_number(w[1]));
        } else if (w.size() == 2 && w[0] == "dead" && is_byte_register_name(w[1])) {
            f.dead_halves.insert(w[1]);
        } else if (!w.empty() && w[0] == "flags-unneeded") {
            for (size_t i = 1; i < w.size(); ++i)
                if (flag_number(w[i]) >= 0) f.unneeded.insert(flag_number(w[i]));
        } else if (fact == "DF = 0") {
            solver.add(s.flag[DF] == ctx.bv_val(0, 1));
        } else if (w.size() == 3 && w[0] == "ZF" && w[1] == "from" && is_register_name(w[2])) {
            int bits = is_byte_register_name(w[2]) ? 8 : 16;
            std::string reason;
            z3::expr r = sem.value(s, w[2], bits, &reason);
            if (!reason.empty()) {
                f.dropped.push_back(fact);
                continue;
            }
            // Ties the flag to the register in both directions: ZF is 1 exactly when the value is
            // zero. With AX = 0 the solver must choose ZF = 1, with AX = 5 it must choose ZF = 0.
            solver.add((s.flag[ZF] == ctx.bv_val(1, 1)) == (r == ctx.bv_val(0, static_cast<unsigned>(bits))));
        } else if (w.size() >= 3 && w[1] == "=" && is_register_name(w[0])) {
            int bits = is_byte_register_name(w[0]) ? 8 : 16;
            // Takes the text after the equals sign and its blank: for "AX = 5" the sign is at 3,
            // so the content starts at 5 and is "5". A memory operand as content is read from the
            // initial memory.
            std::string content = fact.substr(fact.find('=') + 2);
            std::string reason;
            z3::expr r = sem.value(s, w[0], bits, &reason);
            // "(DATA)", "(CODE)", "(STAK)": the segment the program's data,
            // code or stack is in, one unknown value each.
            z3::expr v = content[0] == '('
                             ? ctx.bv_const(("segment " + content).c_str(), static_cast<unsigned>(bits))
                             : sem.value(s, content, bits, &reason);
            if (!reason.empty()) {
                f.dropped.push_back(fact);
                continue;
            }
            solver.add(r == v);
        } else {
            // A form not handled above is kept instead of being ignored. Leaving an assumption out
            // gives the solver more initial states, so a proof still holds, but a counterexample
            // may be one the fact rules out.
            f.dropped.push_back(fact);
        }
    }
    return f;
}

// ---- the branch condition -------------------------------------------------------

struct Condition {
    const char* mnemonics;  // blank-separated
    const char* reads;      // flags read, by initial: C Z S O P
};
constexpr Condition conditions[] = {
    {"JZ JE", "Z"},        {"JNZ JNE", "Z"},     {"JA JNBE", "CZ"},   {"JBE JNA", "CZ"},
    {"JAE JNB JNC", "C"},  {"JB JC JNAE", "C"},  {"JG JNLE", "ZSO"},  {"JLE JNG", "ZSO"},
    {"JGE JNL", "SO"},     {"JL JNGE", "SO"},    {"JS", "S"},         {"JNS", "S"},
    {"JO", "O"},           {"JNO", "O"},         {"JP JPE", "P"},     {"JNP JPO", "P"},
    {"JCXZ", ""},
};

bool has_word(const char* list, const std::string& m) {
    for (const std::string& w : words_of(list))
        if (w == m) return true;
    return false;
}

// Whether the jump is taken in `s`, and whether the flags it reads are
// defined there.  False in `known` for a jump this table does not have.
z3::expr taken(z3::context& ctx, const State& s, const std::string& m, z3::expr& defined,
               bool& known) {
    auto is = [&](Flag f) { return s.flag[f] == ctx.bv_val(1, 1); };
    known = true;
    defined = ctx.bool_val(true);
    for (const Condition& c : conditions) {
        if (!has_word(c.mnemonics, m)) continue;
        // Each letter adds one flag to the condition, so the jump counts as defined only if every
        // flag it reads is. JG, with "ZSO", needs ZF, SF and OF; JCXZ has an empty string and
        // stays defined.
        for (const char* r = c.reads; *r; ++r) {
            Flag f = *r == 'C' ? CF : *r == 'Z' ? ZF : *r == 'S' ? SF : *r == 'O' ? OF : PF;
            defined = defined && s.flag_defined[f];
        }
    }
    if (m == "JZ" || m == "JE") return is(ZF);
    if (m == "JNZ" || m == "JNE") return !is(ZF);
    if (m == "JA" || m == "JNBE") return !is(CF) && !is(ZF);
    if (m == "JBE" || m == "JNA") return is(CF) || is(ZF);
    if (m == "JAE" || m == "JNB" || m == "JNC") return !is(CF);
    if (m == "JB" || m == "JC" || m == "JNAE") return is(CF);
    // The signed comparisons rest on SF and OF agreeing. After CMP of bytes 7FH and 0FFH (127 and
    // -1) the result is 80H with SF = 1 and OF = 1, so they agree, ZF is 0, and JG is taken.
    if (m == "JG" || m == "JNLE") return !is(ZF) && (is(SF) == is(OF));
    if (m == "JLE" || m == "JNG") return is(ZF) || (is(SF) != is(OF));
    if (m == "JGE" || m == "JNL") return is(SF) == is(OF);
    if (m == "JL" || m == "JNGE") return is(SF) != is(OF);
    if (m == "JS") return is(SF);
    if (m == "JNS") return !is(SF);
    if (m == "JO") return is(OF);
    if (m == "JNO") return !is(OF);
    if (m == "JP" || m == "JPE") return is(PF);
    if (m == "JNP" || m == "JPO") return !is(PF);
    if (m == "JCXZ") return s.reg[CX] == ctx.bv_val(0, 16);
    known = false;
    return ctx.bool_val(false);
}

// ---- the counterexample ---------------------------------------------------------

std::string hex_of(const z3::model& m, const z3::expr& e, int digits) {
    // Asking for model completion gives a value to constants the solver left open because they did
    // not matter. Without it the result could stay symbolic and would be printed as 0 by the
    // fallback below.
    z3::expr v = m.eval(e, true);
    char buf[32];
    uint64_t n = v.is_numeral() ? v.get_numeral_uint64() : 0;
    std::snprintf(buf, sizeof buf, "%0*llXH", digits, static_cast<unsigned long long>(n));
    return buf;
}

std::string registers_text(const z3::model& m, const State& s) {
    std::string out;
    for (int i = 0; i < REG_COUNT; ++i) out += std::string(i ? " " : "") + reg_names[i] + "=" + hex_of(m, s.reg[i], 4);
    return out;
}

std::string flags_text(const z3::model& m, const State& s) {
    std::string out;
    for (int i = 0; i < FLAG_COUNT; ++i) {
        bool defined = m.eval(s.flag_defined[i], true).is_true();
        z3::expr v = m.eval(s.flag[i], true);
        // An undefined flag prints as "?", since its bit is an arbitrary fresh value that would
        // mislead a reader of the counterexample.
        std::string value = !defined ? "?" : (v.is_numeral() && v.get_numeral_uint64() ? "1" : "0");
        out += std::string(i ? " " : "") + flag_names[i] + "=" + value;
    }
    return out;
}

// The data names the windows and facts mention ("_x_", "L5").
std::set<std::string> names_in(const std::vector<std::string>& texts) {
    std::set<std::string> names;
    for (const std::string& t : texts) {
        for (size_t i = 0; i < t.size();) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            if (!(std::isalpha(c) || c == '_' || c == '@' || c == '$' || c == '?')) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < t.size() && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_' ||
                                    t[j] == '@' || t[j] == '$' || t[j] == '?'))
                ++j;
            std::string w = t.substr(i, j - i);
            // Only words that start with an underscore and are longer than that are kept, so
            // mnemonics, registers and size keywords drop out. The set removes duplicates and
            // fixes the order of the report.
            if (w[0] == '_' && w.size() > 1) names.insert(w);
            i = j;
        }
    }
    return names;
}

}  // namespace

// Outcome starts as NOT_ENCODABLE, so the early returns below only fill in `reason`. Context,
// semantics and solver are local, so constants and facts of one obligation cannot reach the next.
Outcome prove_obligation(const Obligation& ob, unsigned timeout_ms) {
    Outcome out;
    if (!ob.not_encodable.empty()) {
        out.reason = ob.not_encodable;
        return out;
    }
    Shape shape = shape_of(ob);
    if (!shape.not_encodable.empty()) {
        out.reason = shape.not_encodable;
        return out;
    }
    z3::context ctx;
    Semantics sem(ctx);
    z3::solver solver(ctx);
    z3::params params(ctx);
    params.set("timeout", timeout_ms);
    solver.set(params);

    State initial = sem.initial("in_");
    Facts facts = apply_facts(sem, initial, ob.facts, solver);
    // Both runs start as copies of one state and share one Semantics, so a register or data name
    // stands for the same unknown in both. Only the instructions can make them differ.
    State a = initial, b = initial;
    for (const std::string& line : shape.before) {
        std::string why = sem.step(a, line);
        if (!why.empty()) {
            out.reason = why;
            return out;
        }
    }
    for (const std::string& line : shape.after) {
        std::string why = sem.step(b, line);
        if (!why.empty()) {
            out.reason = why;
            return out;
        }
    }

    // What differs where the input window ran without reading anything
    // undefined.
    std::vector<std::pair<std::string, z3::expr>> differences;
    for (int i = 0; i < REG_COUNT; ++i) {
        if (facts.dead.count(i)) continue;
        std::string name = reg_names[i];
        bool high_dead = facts.dead_halves.count(name.substr(0, 1) + "H") != 0;
        bool low_dead = facts.dead_halves.count(name.substr(0, 1) + "L") != 0;
        // The halves are looked up by the first letter, which other registers share: BP starts
        // with B, CS with C, DI and DS with D. Without this line a dead BL together with a dead BH
        // would also excuse a change to BP.
        if (i > BX) high_dead = low_dead = false;
        if (high_dead && low_dead) continue;
        // With one half dead only the other is compared. If AH is dead, results 1234H and 5634H in
        // AX agree, because the low bytes are both 34H.
        if (high_dead)
            differences.emplace_back(name.substr(0, 1) + "L", a.reg[i].extract(7, 0) != b.reg[i].extract(7, 0));
        else if (low_dead)
            differences.emplace_back(name.substr(0, 1) + "H", a.reg[i].extract(15, 8) != b.reg[i].extract(15, 8));
        else
            differences.emplace_back(name, a.reg[i] != b.reg[i]);
    }
    // The words a window pushed and popped again lie below SP, where no
    // later line looks: memory there is not compared.
    z3::expr address = ctx.bv_const("address", 20);
    z3::expr below_sp = ctx.bool_val(false);
    // Pushes and pops of both windows are added up, two bytes apiece. For PUSH AX, POP BX against
    // MOV BX,AX this gives 4, so the bytes at SP-1 to SP-4 are left out of the memory comparison.
    int stack_bytes = 0;
    for (const auto* w : {&shape.before, &shape.after})
        for (const std::string& i : *w) {
            std::string m = mnemonic_of(i);
            if (m == "PUSH" || m == "POP" || m == "PUSHF" || m == "POPF") stack_bytes += 2;
        }
    z3::expr stack_base = z3::shl(z3::zext(a.reg[SS], 4), 4);
    // The subtraction is done in 16 bits before widening, so with SP = 0 the byte below is at
    // offset FFFFH of the stack segment. SS and SP are those at the end of the input window.
    for (int j = 1; j <= stack_bytes; ++j)
        below_sp = below_sp || address == stack_base + z3::zext(a.reg[SP] - ctx.bv_val(j, 16), 4);
    differences.emplace_back("memory", !below_sp && z3::select(a.memory, address) !=
                                                        z3::select(b.memory, address));
    for (int i = 0; i < FLAG_COUNT; ++i) {
        if (facts.unneeded.count(i)) continue;
        // A flag the input window leaves undefined may end up as anything in the output. One it
        // defines must be defined there too and have the same value.
        differences.emplace_back(flag_names[i], a.flag_defined[i] &&
                                                    (!b.flag_defined[i] || a.flag[i] != b.flag[i]));
    }
    differences.emplace_back("reads undefined", !b.ok);
    if (!shape.final_jump.empty()) {
        std::string m = mnemonic_of(shape.final_jump);
        z3::expr da = ctx.bool_val(true), db = ctx.bool_val(true);
        bool known_a = false, known_b = false;
        z3::expr ta = taken(ctx, a, m, da, known_a);
        z3::expr tb = taken(ctx, b, m, db, known_b);
        // Both calls look up the same mnemonic, so `known_a` answers for `known_b` as well.
        if (!known_a) {
            out.reason = "no branch condition for \"" + shape.final_jump + "\"";
            return out;
        }
        differences.emplace_back("the jump " + shape.final_jump, da && (!db || ta != tb));
    }
    z3::expr_vector any(ctx);
    for (auto& d : differences) any.push_back(d.second);
    // Requiring `a.ok` limits the search to runs whose input window is well defined. The
    // differences are joined by OR, so a single observable one is enough for the solver to answer
    // sat, and unsat means that no state shows any of them.
    solver.add(a.ok && z3::mk_or(any));

    switch (solver.check()) {
    case z3::unsat:
        out.verdict = Verdict::PROVED;
        return out;
    case z3::unknown:
        out.verdict = Verdict::UNKNOWN;
        out.reason = solver.reason_unknown();
        return out;
    case z3::sat: break;
    }
    z3::model m = solver.get_model();
    // This comes after the unsat and unknown cases because only a found state is in doubt when a
    // fact was dropped. A proof made without the fact holds with it too.
    if (!facts.dropped.empty()) {
        // The state may break a fact that could not be said to the solver.
        out.verdict = Verdict::NOT_ENCODABLE;
        out.reason = "relies on a fact the semantics cannot encode: \"" + facts.dropped[0] + "\"";
        return out;
    }
    out.verdict = Verdict::REFUTED;
    std::string differs;
    // Evaluates the same conditions in the model and lists the ones that are true, so a refutation
    // can name several places, such as "AX, ZF".
    for (auto& d : differences)
        if (m.eval(d.second, true).is_true()) differs += (differs.empty() ? "" : ", ") + d.first;
    std::vector<std::string> texts = shape.before;
    texts.insert(texts.end(), shape.after.begin(), shape.after.end());
    texts.insert(texts.end(), ob.facts.begin(), ob.facts.end());
    std::string symbols;
    for (const std::string& name : names_in(texts))
        symbols += (symbols.empty() ? "" : " ") + name + "=" + hex_of(m, sem.symbol(name), 4);
    std::ostringstream text;
    text << "differs: " << differs << "\n";
    text << "initial: " << registers_text(m, initial) << "\n";
    text << "         " << flags_text(m, initial) << "\n";
    if (!symbols.empty()) text << "names:   " << symbols << "\n";
    text << "memory:  [" << hex_of(m, address, 5) << "] initial "
         << hex_of(m, z3::select(initial.memory, address), 2) << ", input "
         << hex_of(m, z3::select(a.memory, address), 2) << ", output "
         << hex_of(m, z3::select(b.memory, address), 2) << "\n";
    text << "input:   " << registers_text(m, a) << "\n";
    text << "         " << flags_text(m, a) << "\n";
    text << "output:  " << registers_text(m, b) << "\n";
    text << "         " << flags_text(m, b) << "\n";
    out.counterexample = text.str();
    return out;
}

}  // namespace tpx::prove
