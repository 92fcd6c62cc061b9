// 8086 semantics over bit-vectors: the state and the instruction forms.
//
// Relies on the line texts being this program's own output form (upper
// case mnemonics, operands separated by one comma).
#include "prove/semantics.h"

namespace tpx::prove {

Semantics::Semantics(z3::context& ctx) : ctx_(ctx) {}

State Semantics::initial(const std::string& prefix) {
    static const char* const reg_names[REG_COUNT] = {"AX", "CX", "DX", "BX", "SP", "BP",
                                                     "SI", "DI", "ES", "CS", "SS", "DS"};
    static const char* const flag_names[FLAG_COUNT] = {"CF", "PF", "AF", "ZF", "SF", "OF", "DF"};
    State s{{}, {}, {}, ctx_.constant((prefix + "mem").c_str(),
                                      ctx_.array_sort(ctx_.bv_sort(20), ctx_.bv_sort(8))),
            ctx_.bool_val(true)};
    for (const char* name : reg_names) s.reg.push_back(ctx_.bv_const((prefix + name).c_str(), 16));
    for (const char* name : flag_names) {
        s.flag.push_back(ctx_.bv_const((prefix + name).c_str(), 1));
        s.flag_defined.push_back(ctx_.bool_val(true));
    }
    return s;
}

std::string Semantics::step(State&, const std::string& line) {
    return "no encoding yet for \"" + line + "\"";
}

z3::expr Semantics::value(const State&, const std::string& operand, int bits, std::string* reason) {
    if (reason) *reason = "no encoding yet for operand \"" + operand + "\"";
    return ctx_.bv_val(0, static_cast<unsigned>(bits));
}

z3::expr Semantics::symbol(const std::string& name) {
    auto found = symbols_.find(name);
    if (found != symbols_.end()) return found->second;
    z3::expr offset = ctx_.bv_const(("sym_" + name).c_str(), 16);
    symbols_.emplace(name, offset);
    return offset;
}

}  // namespace tpx::prove
