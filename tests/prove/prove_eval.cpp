// prove_eval: runs instruction lines through the semantics from concrete
// states, so that a test can compare the results with the emulator's.
//
// Reads one case a line from standard input:
//     LINE|KEY=VALUE KEY=VALUE ...
// KEYs: the registers AX..DS (hex words), the flags CF PF AF ZF SF OF DF
// (0 or 1), "S:name" (the offset a data name stands for, hex) and
// "M:addr" (bytes from that physical address on, as hex digits; all other
// memory is zero) and "LIMIT" (a repeat limit: CX stays unknown to the
// semantics and is put in afterwards).  Every register and flag must be
// given.  Writes one line a case:
//     ok=1 AX=.... CF=1 PF=? ... M:addr=... [taken=1]
// with "?" for a flag the semantics leave undefined and the same memory
// runs read back after the line; or "refused=why" when the line is not
// encoded.  A jump is run through branch_taken instead of step.
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "prove/semantics.h"

namespace {

using tpx::prove::CX;
using tpx::prove::FLAG_COUNT;
using tpx::prove::REG_COUNT;

const char* const reg_names[REG_COUNT] = {"AX", "CX", "DX", "BX", "SP", "BP",
                                          "SI", "DI", "ES", "CS", "SS", "DS"};
const char* const flag_names[FLAG_COUNT] = {"CF", "PF", "AF", "ZF", "SF", "OF", "DF"};

std::string hex(uint64_t v, int digits) {
    static const char d[] = "0123456789ABCDEF";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = d[v & 15];
    return out;
}

bool numeral(const z3::expr& e, uint64_t& v) {
    if (!e.is_numeral()) return false;
    v = e.get_numeral_uint64();
    return true;
}

// The bytes of the initial memory that a term reads (select of the initial
// array at a constant address) replaced by their values, until no such read
// is left (an address may become constant only once an earlier byte is
// known, as in a REPNE SCASB).
z3::expr fill_memory(z3::context& ctx, const z3::expr& term, const z3::expr& initial_memory,
                     const std::map<uint64_t, uint64_t>& bytes) {
    z3::expr current = term;
    for (int round = 0; round < 100; ++round) {
        z3::expr_vector from(ctx), to(ctx);
        std::set<unsigned> seen;
        std::vector<z3::expr> work{current};
        while (!work.empty()) {
            z3::expr e = work.back();
            work.pop_back();
            if (!e.is_app() || !seen.insert(e.id()).second) continue;
            if (e.decl().decl_kind() == Z3_OP_SELECT && z3::eq(e.arg(0), initial_memory) &&
                e.arg(1).is_numeral()) {
                auto found = bytes.find(e.arg(1).get_numeral_uint64());
                from.push_back(e);
                to.push_back(ctx.bv_val(static_cast<uint64_t>(found == bytes.end() ? 0 : found->second), 8));
                continue;
            }
            for (unsigned i = 0; i < e.num_args(); ++i) work.push_back(e.arg(i));
        }
        if (from.empty()) return current;
        current = current.substitute(from, to).simplify();
    }
    return current;
}

// The bytes a memory term holds that differ from the initial memory, when
// it is a chain of stores at constant addresses over it (false otherwise).
bool written_bytes(const z3::expr& memory, const z3::expr& initial_memory, std::map<uint64_t, z3::expr>& out) {
    z3::expr m = memory;
    while (!z3::eq(m, initial_memory)) {
        if (!m.is_app() || m.decl().decl_kind() != Z3_OP_STORE || !m.arg(1).is_numeral()) return false;
        out.emplace(m.arg(1).get_numeral_uint64(), m.arg(2));  // the outer store wins
        m = m.arg(0);
    }
    return true;
}

std::string run_case(z3::context& ctx, const std::string& text) {
    size_t bar = text.find('|');
    if (bar == std::string::npos) return "error=no | in the case";
    std::string line = text.substr(0, bar);
    tpx::prove::Semantics sem(ctx);
    tpx::prove::State s = sem.initial("i_");
    const z3::expr initial_memory = s.memory;
    std::map<uint64_t, uint64_t> bytes;
    std::vector<std::pair<uint64_t, size_t>> runs;
    z3::expr_vector from(ctx), to(ctx);
    bool limited = text.find(" LIMIT=") != std::string::npos;
    std::istringstream in(text.substr(bar + 1));
    std::string item;
    while (in >> item) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) return "error=bad item " + item;
        std::string key = item.substr(0, eq);
        std::string value = item.substr(eq + 1);
        if (key.rfind("M:", 0) == 0) {
            uint64_t at = std::stoull(key.substr(2), nullptr, 16);
            for (size_t i = 0; i + 1 < value.size(); i += 2)
                bytes[(at + i / 2) & 0xFFFFF] = std::stoull(value.substr(i, 2), nullptr, 16);
            runs.emplace_back(at, value.size() / 2);
            continue;
        }
        if (key.rfind("S:", 0) == 0) {
            from.push_back(sem.symbol(key.substr(2)));
            to.push_back(ctx.bv_val(static_cast<uint64_t>(std::stoull(value, nullptr, 16)), 16));
            continue;
        }
        if (key == "LIMIT") {
            sem.set_repeat_limit(static_cast<unsigned>(std::stoul(value)));
            continue;
        }
        // registers and flags are numbers from the start (a REP needs CX
        // as a number), but for a REP under a repeat limit CX is given only
        // at the end
        bool found = false;
        if (key == "CX" && limited) {
            from.push_back(s.reg[CX]);
            to.push_back(ctx.bv_val(static_cast<uint64_t>(std::stoull(value, nullptr, 16)), 16));
            continue;
        }
        for (int r = 0; r < REG_COUNT; ++r)
            if (key == reg_names[r]) {
                s.reg[static_cast<size_t>(r)] = ctx.bv_val(static_cast<uint64_t>(std::stoull(value, nullptr, 16)), 16);
                found = true;
            }
        for (int f = 0; f < FLAG_COUNT; ++f)
            if (key == flag_names[f]) {
                s.flag[static_cast<size_t>(f)] = ctx.bv_val(static_cast<uint64_t>(std::stoull(value)), 1);
                found = true;
            }
        if (!found) return "error=unknown key " + key;
    }

    std::string reason;
    std::string taken_text;
    auto concrete = [&](z3::expr e) {
        return fill_memory(ctx, e.substitute(from, to).simplify(), initial_memory, bytes);
    };
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (line.find(" / ") != std::string::npos) {
        std::vector<std::string> lines;
        for (size_t at = 0;;) {
            size_t next = line.find(" / ", at);
            lines.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos) break;
            at = next + 3;
        }
        reason = sem.run(s, lines);
    } else if (!first.empty() && first[0] == 'J') {
        z3::expr t = concrete(sem.branch_taken(s, line, &reason));
        if (reason.empty()) taken_text = t.is_true() ? " taken=1" : t.is_false() ? " taken=0" : " taken=?";
    } else {
        reason = sem.step(s, line);
    }
    if (!reason.empty()) return "refused=" + reason;

    std::string out;
    z3::expr ok = concrete(s.ok);
    out += ok.is_true() ? "ok=1" : ok.is_false() ? "ok=0" : "ok=?";
    for (int r = 0; r < REG_COUNT; ++r) {
        uint64_t v = 0;
        if (!numeral(concrete(s.reg[static_cast<size_t>(r)]), v))
            return "error=" + std::string(reg_names[r]) + " not concrete";
        out += " " + std::string(reg_names[r]) + "=" + hex(v, 4);
    }
    for (int f = 0; f < FLAG_COUNT; ++f) {
        z3::expr defined = concrete(s.flag_defined[static_cast<size_t>(f)]);
        uint64_t v = 0;
        out += " " + std::string(flag_names[f]) + "=";
        if (defined.is_false()) {
            out += "?";
        } else if (!defined.is_true()) {
            return "error=" + std::string(flag_names[f]) + " definedness not concrete";
        } else if (!numeral(concrete(s.flag[static_cast<size_t>(f)]), v)) {
            return "error=" + std::string(flag_names[f]) + " defined but not concrete";
        } else {
            out += std::to_string(v);
        }
    }
    std::map<uint64_t, z3::expr> written;
    bool chain = written_bytes(concrete(s.memory), initial_memory, written);
    for (const auto& [at, count] : runs) {
        out += " M:" + hex(at, 5) + "=";
        for (size_t i = 0; i < count; ++i) {
            uint64_t address = (at + i) & 0xFFFFF;
            uint64_t v = 0;
            auto w = written.find(address);
            if (chain && w == written.end()) {
                v = bytes.count(address) ? bytes.at(address) : 0;
            } else {
                z3::expr b = chain ? w->second : z3::select(s.memory, ctx.bv_val(address, 20));
                if (!numeral(concrete(b), v)) return "error=memory not concrete";
            }
            out += hex(v, 2);
        }
    }
    return out + taken_text;
}

}  // namespace

int main() {
    z3::context ctx;
    std::string text;
    while (std::getline(std::cin, text)) {
        if (text.empty()) continue;
        try {
            std::cout << run_case(ctx, text) << "\n";
        } catch (const z3::exception& e) {
            std::cout << "error=z3: " << e.msg() << "\n";
        } catch (const std::exception& e) {
            std::cout << "error=" << e.what() << "\n";
        }
    }
    return 0;
}
