// The register lookup, the memory-reference elimination and the
// redundant-line check, on the current line as the driver sets it up.
#include <gtest/gtest.h>

#include <string>

#include "registers/contents.h"
#include "source/editing.h"
#include "tests/registers/register_fixture.h"

namespace tpx::regtest {
namespace {

// The text of the line a rewrite inserted after line k, as written out.
std::string inserted_after(RegisterRun& t, size_t k) {
    Line* l = t.line(k)->next;
    if (!l) return "";
    std::string s = l->mnemonic;
    if (l->operand1.length) s += " " + std::string(l->operand1.text, l->operand1.length);
    if (l->operand2.length) s += "," + std::string(l->operand2.text, l->operand2.length);
    if (l->operand3[0]) s += std::string(",") + l->operand3;
    return s;
}

// Driver step 15 on line 0: operand 2, then operand 1.
int eliminate(RegisterRun& t) {
    t.make_current(t.line(0));
    tpx::Run& run = t.run();
    if (eliminate_memory_reference(run, run.current_op2, OPC_READS2)) return 1;
    return eliminate_memory_reference(run, run.current_op1, OPC_READS1);
}

TEST(FindHolder, LookupOrderBySize) {
    RegisterRun t("");
    t.give(R_AX, "WORD _n_");
    t.give(R_SI, "WORD _n_");
    t.give(R_ES, "WORD _n_");
    EXPECT_EQ(find_holder(t.run(), "WORD _n_", KIND_MEMORY), t.reg(R_SI));
    t.give(R_CL, "BYTE _c_");
    t.give(R_BH, "BYTE _c_");
    EXPECT_EQ(find_holder(t.run(), "BYTE _c_", KIND_MEMORY | OPND_BYTE), t.reg(R_CL));
    // A byte operand looks only among the byte registers, a word operand
    // only among the word registers.
    EXPECT_EQ(find_holder(t.run(), "BYTE _n_", KIND_MEMORY | OPND_BYTE), t.reg(R_AL));
    t.give(R_BL, "WORD _w_");
    EXPECT_EQ(find_holder(t.run(), "WORD _w_", KIND_MEMORY), nullptr);
    // Kind and address bits must agree, not only the text.
    EXPECT_EQ(find_holder(t.run(), "WORD _n_", KIND_MEMORY | OPND_ES), nullptr);
    EXPECT_EQ(find_holder(t.run(), "WORD _q_", KIND_MEMORY), nullptr);
}

TEST(EliminateMemoryReference, SecondOperand) {
    struct Case {
        const char* line;
        RegisterIndex holder;
        const char* content;
        const char* replacement;  // "" when the line stays
    } cases[] = {
        {" MOV AX,WORD _n_", R_BX, "WORD _n_", "MOV AX,BX"},
        {" MOV BX,WORD _p_", R_DX, "WORD _p_", "MOV BX,DX"},
        {" ADD AL,BYTE [SI]", R_CL, "BYTE [SI]", "ADD AL,CL"},
        {" MOV WORD _n_,AX", R_BX, "WORD _n_", ""},  // MOV does not read op1
        {" MOV AX,WORD _s_", R_ES, "WORD _s_", "MOV AX,ES"},
        {" MOV DS,WORD _s_", R_ES, "WORD _s_", ""},
        {" ADD AX,WORD _s_", R_ES, "WORD _s_", ""},
        {" CMP BX,0", R_AX, "0", "CMP BX,AX"},  // a number a register holds
        {" MOV SI,OFFSET _buf_", R_DI, "OFFSET _buf_", "MOV SI,DI"},
        {" SHL AX,1", R_CX, "1", ""},  // the count is not a value read
        {" IMULI SI,WORD _a_,300", R_CX, "WORD _a_", "IMULI SI,CX,300"},
    };
    for (const Case& c : cases) {
        RegisterRun t(c.line, {"+1"});
        t.give(c.holder, c.content);
        bool replaced = c.replacement[0] != '\0';
        EXPECT_EQ(eliminate(t), replaced ? 1 : 0) << c.line;
        EXPECT_EQ(inserted_after(t, 0), c.replacement) << c.line;
        EXPECT_STREQ(t.line(0)->label, replaced ? ";  Memory reference eliminated -->" : "")
            << c.line;
        EXPECT_EQ(t.run().lines_improved, replaced ? 1 : 0) << c.line;
    }
}

TEST(EliminateMemoryReference, FirstOperand) {
    struct Case {
        const char* line;
        RegisterIndex holder;
        const char* content;
        const char* replacement;
    } cases[] = {
        {" CMP WORD _n_,5", R_AX, "WORD _n_", "CMP AX,5"},
        {" PUSH WORD [BP-4]", R_SI, "WORD [BP-4]", "PUSH SI"},
        {" PUSH WORD _s_", R_ES, "WORD _s_", "PUSH ES"},
        {" CMP WORD _s_,5", R_ES, "WORD _s_", ""},
        {" ADD WORD _n_,5", R_AX, "WORD _n_", ""},  // ADD does not read op1 as a value
        {" TEST BYTE _f_,1", R_DH, "BYTE _f_", "TEST DH,1"},
    };
    for (const Case& c : cases) {
        RegisterRun t(c.line);
        t.give(c.holder, c.content);
        EXPECT_EQ(eliminate(t), c.replacement[0] ? 1 : 0) << c.line;
        EXPECT_EQ(inserted_after(t, 0), c.replacement) << c.line;
    }
}

TEST(EliminateMemoryReference, ALabelledLineKeepsItsLabel) {
    RegisterRun t("L3_: MOV AX,WORD _n_");
    t.give(R_BX, "WORD _n_");
    EXPECT_EQ(eliminate(t), 0);
    EXPECT_STREQ(t.line(0)->label, "L3_:");
}

TEST(IsRedundant, LoadsThatChangeNothing) {
    struct Case {
        const char* line;
        RegisterIndex r;
        const char* content;  // given to r first; "" for none
        int expected;
    } cases[] = {
        {" MOV AX,AX", R_AX, "", 1},
        {" MOV AX,WORD _n_", R_AX, "WORD _n_", 1},
        {" MOV AX,WORD _n_", R_AX, "WORD _m_", 0},
        {" MOV AX,WORD _n_", R_AL, "BYTE _n_", 0},
        {" MOV AL,BYTE _n_", R_AX, "WORD _n_", 1},  // AL holds «BYTE _n_» by the split
        {" MOV AX,5", R_AX, "5", 1},
        {" MOV AX,5", R_AX, "05", 0},
        {" MOV AX,0", R_AX, "0", 1},
        {" MOV SI,@DWORD _buf_", R_SI, "OFFSET _buf_", 1},
        {" MOV ES,@DWORD _buf_+2", R_ES, "SEG _buf_", 1},
        {" MOV SI,WORD [BP-2]", R_SI, "OFFSET [BP-2]", 0},
        {" ADD AX,WORD _n_", R_AX, "WORD _n_", 0},
        {" XOR AX,AX", R_AX, "0", 1},
        {" XOR AX,AX", R_AX, "1", 0},
        {" PUSH AX", R_AX, "1", 0},
    };
    for (const Case& c : cases) {
        RegisterRun t(c.line);
        if (c.content[0]) t.give(c.r, c.content);
        t.make_current(t.line(0));
        EXPECT_EQ(is_redundant(t.run()), c.expected) << c.line << " / " << c.content;
    }
}

TEST(IsRedundant, RegisterToRegisterNeedsEqualContents) {
    RegisterRun t(" MOV AX,DS\n MOV ES,AX\n MOV CX,AX");
    reset_registers(t.run(), REG_UNDEFINED, REG_UNDEFINED);
    t.make_current(t.line(0));
    EXPECT_EQ(is_redundant(t.run()), 0);  // AX is undefined
    // MOV AX,DS and an earlier MOV ES,AX: both hold "(DATA)".
    set_content(t.run(), t.reg(R_AX), t.content(R_DS).c_str(), t.reg(R_DS)->flags);
    set_content(t.run(), t.reg(R_ES), t.content(R_AX).c_str(), t.reg(R_AX)->flags);
    t.make_current(t.line(1));
    EXPECT_EQ(is_redundant(t.run()), 1);
    t.make_current(t.line(2));
    EXPECT_EQ(is_redundant(t.run()), 0);  // CX is undefined
}

TEST(IsRedundant, LeaAndLes) {
    RegisterRun t(" LEA SI,WORD [BP-6]\n LES BX,DWORD _p_\n LES BX,@DWORD _q_");
    set_content(t.run(), t.reg(R_SI), "OFFSET [BP-6]", t.line(0)->operand2.flags);
    t.make_current(t.line(0));
    EXPECT_EQ(is_redundant(t.run()), 1);

    t.give(R_BX, "WORD _p_");
    t.make_current(t.line(1));
    EXPECT_EQ(is_redundant(t.run()), 0);  // ES unknown
    t.give(R_ES, "WORD _p_[2]");
    EXPECT_EQ(is_redundant(t.run()), 1);
    t.give(R_ES, "WORD _p_[4]");
    EXPECT_EQ(is_redundant(t.run()), 0);

    t.give(R_BX, "OFFSET _q_");
    t.give(R_ES, "SEG _q_");
    t.make_current(t.line(2));
    EXPECT_EQ(is_redundant(t.run()), 1);
}

TEST(IsRedundant, XorStaysWhenTheFlagsAreNeeded) {
    RegisterRun t(" XOR AX,AX\n JZ L1_");
    t.give(R_AX, "0");
    t.make_current(t.line(0));
    EXPECT_EQ(is_redundant(t.run()), 0);
}

TEST(IsRedundant, ALabelledLineKeepsItsLabel) {
    RegisterRun t("L3_: MOV AX,AX");
    t.make_current(t.line(0));
    EXPECT_EQ(is_redundant(t.run()), 0);
}

// For a line other than the current one, register operands carry their
// class bits only: only MOV r,r is found redundant there.
TEST(IsRedundant, LinesAfterTheCurrentOne) {
    RegisterRun t(" MOV AX,1\n MOV BX,BX\n MOV CX,AX\n MOV AX,WORD _n_");
    t.give(R_AX, "WORD _n_");
    t.give(R_CX, "WORD _n_");
    EXPECT_EQ(is_redundant(t.run(), t.line(1)), 1);
    EXPECT_EQ(is_redundant(t.run(), t.line(2)), 0);
    EXPECT_EQ(is_redundant(t.run(), t.line(3)), 1);
}

}  // namespace
}  // namespace tpx::regtest
