// The jump rule on the lines after a conditional jump: which two-armed
// loads become a straight sequence.
#include <gtest/gtest.h>

#include <string>

#include "rules/handlers.h"
#include "source/editing.h"
#include "tests/flow/flow_fixture.h"

namespace tpx {
namespace {

using flowtest::FlowRun;

TEST(TwoArmedLoad, OnlyWhenTheMovedLoadsKeepTheirValues) {
    struct Case {
        const char* a;  // the load after the conditional jump
        const char* b;  // the load at its target
        bool straightened;
    } cases[] = {
        {"MOV AX,2", "MOV AX,5", true},
        {"MOV SI,WORD _p_", "LEA SI,WORD [BP-6]", true},
        {"XOR AX,AX", "MOV AX,5", true},
        {"LEA SI,WORD [SI+2]", "XOR SI,SI", true},  // the first load stays first
        // The first load would come after the second and read its result.
        {"LEA SI,WORD [SI+2]", "MOV SI,WORD _p_", false},
        {"MOV BX,WORD [BX]", "MOV BX,WORD _p_", false},
        {"MOV BL,BYTE [BX]", "MOV BL,1", false},
        {"LEA DI,WORD [BX+DI]", "MOV DI,WORD _p_", false},
        {"MOV AL,AH", "MOV AL,5", true},  // AH is not what the second load changes
        {"MOV AL,AH", "MOV AX,5", false},  // not loads of the same register
        {"MOV BP,WORD [BP+4]", "MOV BP,SP", false},
    };
    for (const Case& c : cases) {
        std::string code = std::string(" JNZ L1\n ") + c.a + "\n JMP L2\nL1:\n " + c.b +
                           "\nL2:\n MOV WORD _y_,AX\n RET";
        FlowRun t(code);
        tpx::Run& run = t.run();
        t.make_current(t.line(0));
        rule_jump(run);
        EXPECT_EQ(is_dead(t.line(0)), c.straightened) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace tpx
