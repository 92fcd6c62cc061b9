// The proof of one rewrite, on hand-written obligations: each fact the
// rewrite needs must be there for the proof, and taking it away (a dead
// register that is read, a flag that is needed, a half that is not zero)
// must give a counterexample.  Windows that leave straight-line code are
// not encoded.
#include <gtest/gtest.h>

#include <cctype>

#include "prove/prover.h"

namespace tpx::prove {
namespace {

std::vector<WindowLine> window(const std::vector<std::string>& lines) {
    std::vector<WindowLine> w;
    for (const std::string& s : lines) {
        size_t colon = s.find(": ");
        if (colon != std::string::npos && s[0] != ' ')
            w.push_back({s.substr(0, colon + 1), s.substr(colon + 2)});
        else
            w.push_back({"", s});
    }
    return w;
}

struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<std::string> facts;
    Verdict verdict;
};

const std::string ALL_FLAGS = "flags-unneeded CF PF AF ZF SF OF";

class ProofCase : public ::testing::TestWithParam<Case> {};

TEST_P(ProofCase, GivesItsVerdict) {
    const Case& c = GetParam();
    Obligation ob;
    ob.rule = c.what;
    ob.before = window(c.before);
    ob.after = window(c.after);
    ob.facts = c.facts;
    Outcome r = prove_obligation(ob, 5000);
    EXPECT_EQ(verdict_name(r.verdict), std::string(verdict_name(c.verdict)))
        << c.what << ": " << r.reason << "\n" << r.counterexample;
    if (c.verdict == Verdict::REFUTED) {
        EXPECT_NE(r.counterexample.find("initial: AX="), std::string::npos);
        EXPECT_NE(r.counterexample.find("input:"), std::string::npos);
        EXPECT_NE(r.counterexample.find("output:"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Facts, ProofCase,
    ::testing::Values(
        // XOR sets the flags that MOV leaves.
        Case{"zero by XOR, flags free", {"MOV AX,0"}, {"XOR AX,AX"}, {ALL_FLAGS}, Verdict::PROVED},
        Case{"zero by XOR, flags needed", {"MOV AX,0"}, {"XOR AX,AX"}, {}, Verdict::REFUTED},
        Case{"zero by XOR, carry needed", {"MOV AX,0"}, {"XOR AX,AX"},
             {"flags-unneeded PF AF ZF SF OF"}, Verdict::REFUTED},
        // The copy through CX may go only when CX is dead.
        Case{"copy folded, CX dead", {"MOV CX,1", "MOV AX,CX"}, {"MOV AX,1"}, {"dead CX"}, Verdict::PROVED},
        Case{"copy folded, CX read", {"MOV CX,1", "MOV AX,CX"}, {"MOV AX,1"}, {}, Verdict::REFUTED},
        // A byte compare stands for the word compare when AH is zero and
        // no later line reads the sign or overflow.
        Case{"byte compare, AH zero", {"CMP AX,3"}, {"CMP AL,3"}, {"AH = 0", "flags-unneeded SF OF"},
             Verdict::PROVED},
        Case{"byte compare, AH unknown", {"CMP AX,3"}, {"CMP AL,3"}, {"flags-unneeded SF OF"},
             Verdict::REFUTED},
        Case{"byte compare, sign read", {"CMP AX,200"}, {"CMP AL,200"}, {"AH = 0", "flags-unneeded OF"},
             Verdict::REFUTED},
        // A register known to hold a memory word replaces the load.
        Case{"load from a register that holds it", {"MOV BX,WORD _x_"}, {"MOV BX,AX"},
             {"AX = WORD _x_"}, Verdict::PROVED},
        Case{"load from a register that does not", {"MOV BX,WORD _x_"}, {"MOV BX,AX"}, {},
             Verdict::REFUTED},
        // A dropped store is seen in memory.
        Case{"store dropped", {"MOV WORD _x_,AX", "MOV BX,1"}, {"MOV BX,1"}, {ALL_FLAGS},
             Verdict::REFUTED},
        // INC leaves the carry that ADD sets.
        Case{"INC for ADD, carry free", {"ADD AX,1"}, {"INC AX"}, {"flags-unneeded CF"}, Verdict::PROVED},
        Case{"INC for ADD, carry needed", {"ADD AX,1"}, {"INC AX"}, {}, Verdict::REFUTED},
        // A conditional jump that ends both windows: whether it jumps.
        Case{"byte compare before JZ", {"CMP AX,5", "JZ L1"}, {"CMP AL,5", "JZ L1"},
             {"AH = 0", ALL_FLAGS}, Verdict::PROVED},
        Case{"byte compare before JZ, AH unknown", {"CMP AX,5", "JZ L1"}, {"CMP AL,5", "JZ L1"},
             {ALL_FLAGS}, Verdict::REFUTED},
        // The zero flag already describes AX.
        Case{"compare with zero dropped", {"CMP AX,0", "JZ L1"}, {"JZ L1"},
             {"ZF from AX", ALL_FLAGS}, Verdict::PROVED},
        Case{"compare with zero dropped, flags unknown", {"CMP AX,0", "JZ L1"}, {"JZ L1"},
             {ALL_FLAGS}, Verdict::REFUTED},
        // The direction flag known clear makes a CLD redundant.
        Case{"CLD dropped, DF clear", {"CLD", "MOV AX,1"}, {"MOV AX,1"}, {"DF = 0"}, Verdict::PROVED},
        Case{"CLD dropped, DF unknown", {"CLD", "MOV AX,1"}, {"MOV AX,1"}, {}, Verdict::REFUTED},
        // Not straight-line code.
        Case{"label inside", {"MOV AX,1", "L1: MOV BX,2"}, {"MOV BX,2", "MOV AX,1"}, {},
             Verdict::NOT_ENCODABLE},
        Case{"jump inside", {"JMP L1", "MOV AX,1"}, {"JMP L1"}, {}, Verdict::NOT_ENCODABLE},
        Case{"jumps that differ", {"CMP AX,BX", "JL L1"}, {"CMP AX,BX", "JB L1"}, {},
             Verdict::NOT_ENCODABLE}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The facts of the register model are assumed; one that cannot be said to
// the solver cannot stand behind a counterexample either.
TEST(Proof, RefutationRestingOnAnUnencodedFactIsNotReported) {
    Obligation ob;
    ob.rule = "test";
    ob.before = window({"MOV BX,WORD _x_"});
    ob.after = window({"MOV BX,AX"});
    ob.facts = {"AX = a form no semantics knows"};
    Outcome r = prove_obligation(ob, 5000);
    EXPECT_EQ(r.verdict, Verdict::NOT_ENCODABLE);
    EXPECT_NE(r.reason.find("fact"), std::string::npos) << r.reason;
}

TEST(Proof, RecordedReasonIsKept) {
    Obligation ob;
    ob.rule = "Dead code eliminated";
    ob.before = window({"MOV AX,1"});
    ob.not_encodable = "unreachable code after a jump";
    Outcome r = prove_obligation(ob, 5000);
    EXPECT_EQ(r.verdict, Verdict::NOT_ENCODABLE);
    EXPECT_EQ(r.reason, "unreachable code after a jump");
}

}  // namespace
}  // namespace tpx::prove
