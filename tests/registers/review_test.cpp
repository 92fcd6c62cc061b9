// Register contents a second time: loads of DS, the barrier bit that a
// register source carries, and stores under switch P that keep a byte half.
#include <gtest/gtest.h>

#include "registers/contents.h"
#include "tests/registers/register_fixture.h"

namespace tpx::regtest {
namespace {

// ---- loads of DS ------------------------------------------------------------------

// Contents read through DS, and contents of other segments, numbers and
// stack memory, given to the registers before DS changes.
void give_contents(RegisterRun& t) {
    t.give(R_AX, "WORD _x_");
    t.give(R_CX, "WORD [BP-2]");     // stack segment
    t.give(R_DX, "ES:WORD _e_");     // extra segment
    t.give(R_BX, "CS:WORD _t_");     // code segment
    t.give(R_SI, "DS:WORD _y_");     // the data segment, written out
    t.give(R_DI, "7");
}

TEST(DataSegment, LoadingAnotherSegmentForgetsWhatWasReadThroughDs) {
    RegisterRun t("");
    reset_registers(t.run(), REG_UNDEFINED, REG_UNDEFINED);
    give_contents(t);
    // MOV DS,WORD [BP+4]: DS takes no memory content, it becomes unknown.
    set_content(t.run(), t.reg(R_DS), "WORD [BP+4]", REG_UNKNOWN);
    EXPECT_TRUE(t.unknown(R_DS));
    EXPECT_TRUE(t.unknown(R_AX) && t.unknown(R_AH) && t.unknown(R_AL));
    EXPECT_TRUE(t.unknown(R_SI));
    EXPECT_EQ(t.content(R_CX), "WORD [BP-2]");
    EXPECT_TRUE(t.known(R_CX) && t.known(R_CL));
    EXPECT_TRUE(t.known(R_DX));
    EXPECT_TRUE(t.known(R_BX));
    EXPECT_TRUE(t.known(R_DI));
}

TEST(DataSegment, TheDataSegmentAgainKeepsEverything) {
    RegisterRun t(" POP DS\n POP DS");
    reset_registers(t.run(), REG_UNDEFINED, REG_UNDEFINED);
    give_contents(t);
    // POP DS while DS holds the data segment: nothing changes.
    t.update(0);
    EXPECT_EQ(t.content(R_DS), "(DATA)");
    EXPECT_TRUE(t.known(R_DS) && t.known(R_AX) && t.known(R_SI));
    // MOV DS,AX with AX holding "(DATA)" (MOV AX,DS before): the same.
    set_content(t.run(), t.reg(R_DS), "(DATA)", OPND_ACC | KIND_ADDRCONST);
    EXPECT_TRUE(t.known(R_DS) && t.known(R_AX) && t.known(R_SI));
    EXPECT_EQ(t.reg(R_DS)->flags, OPND_SEGREG | KIND_ADDRCONST);
}

TEST(DataSegment, RestoringDsForgetsWhatWasReadThroughTheOtherSegment) {
    RegisterRun t(" POP DS");
    reset_registers(t.run(), REG_UNDEFINED, REG_UNDEFINED);
    set_content(t.run(), t.reg(R_DS), "", REG_UNKNOWN);
    // MOV AX,WORD _x_ while DS names another segment, then POP DS.
    t.give(R_AX, "WORD _x_");
    t.give(R_CX, "WORD [BP-2]");
    t.update(0);
    EXPECT_TRUE(t.unknown(R_AX) && t.unknown(R_AL));
    EXPECT_TRUE(t.known(R_CX));
    EXPECT_TRUE(t.unknown(R_DS));  // what was popped is not known
}

// ---- loads from a register ------------------------------------------------------------

// MOV AX,CX after a LINE line: AX is loaded in this statement, so it is
// not behind the barrier that CX is behind (a rule that takes a register
// behind a barrier as free would overwrite AX while a later line reads it),
// and neither are its halves.
TEST(SetContent, RegisterSourceLeavesItsBarrierBitBehind) {
    RegisterRun t("");
    t.give(R_CX, "300");
    t.give(R_DX, "WORD _d_");
    line_step(t.run());
    set_content(t.run(), t.reg(R_AX), t.content(R_CX).c_str(), t.reg(R_CX)->flags);
    EXPECT_EQ(t.content(R_AX), "300");
    EXPECT_FALSE(t.reg(R_AX)->flags & REG_BARRIER);
    EXPECT_TRUE(t.reg(R_CX)->flags & REG_BARRIER);
    EXPECT_EQ(t.reg(R_AX)->flags & REG_CLASS_MASK, OPND_ACC);
    EXPECT_EQ(t.content(R_AH), "1");
    EXPECT_EQ(t.content(R_AL), "44");
    EXPECT_FALSE(t.reg(R_AH)->flags & REG_BARRIER);
    EXPECT_FALSE(t.reg(R_AL)->flags & REG_BARRIER);
    // A memory content's halves keep the source's other flags.
    set_content(t.run(), t.reg(R_BX), t.content(R_DX).c_str(), t.reg(R_DX)->flags);
    EXPECT_EQ(t.content(R_BH), "BYTE _d_[1]");
    EXPECT_FALSE(t.reg(R_BH)->flags & REG_BARRIER);
    EXPECT_FALSE(t.reg(R_BL)->flags & REG_BARRIER);
    EXPECT_EQ(t.reg(R_BL)->flags & KIND_MASK, KIND_MEMORY);
}

// A register is never known as memory addressed through itself: once it
// is loaded that operand names other memory.  LES DI,ES:DWORD [BX] gives ES
// the segment word «ES:WORD [BX+2]» of the old ES; a copy of «WORD [SI]»
// into SI, and a byte of BX's memory into BL, are the same.
TEST(SetContent, ContentAddressedThroughItselfLeavesTheRegisterUnknown) {
    RegisterRun t(" LES DI,ES:DWORD [BX]\n MOV BL,BYTE [BX+1]\n MOV AX,WORD [SI]");
    uint16_t far = t.line(0)->operand2.flags;
    set_content(t.run(), t.reg(R_ES), "ES:WORD [BX+2]", far);
    EXPECT_TRUE(t.unknown(R_ES));
    set_content(t.run(), t.reg(R_BL), "BYTE [BX+1]", t.line(1)->operand2.flags);
    EXPECT_TRUE(t.unknown(R_BL) && t.unknown(R_BX));
    set_content(t.run(), t.reg(R_SI), "WORD [SI]", t.line(2)->operand2.flags);
    EXPECT_TRUE(t.unknown(R_SI));
    // Through another register the content is kept.
    set_content(t.run(), t.reg(R_DI), "ES:WORD [BX]", far);
    EXPECT_EQ(t.content(R_DI), "ES:WORD [BX]");
    EXPECT_TRUE(t.known(R_DI));
}

// ---- stores under switch P ------------------------------------------------------------

// A store through BX keeps what BL and BH were loaded from, as it keeps BX:
// their whole register is the pointer.  Other memory contents go.
TEST(MemoryWrite, PointerHalvesStayWithSwitchP) {
    for (bool p : {false, true}) {
        RegisterRun t(" MOV BYTE [BX+1],AL", p ? std::vector<std::string>{"+P"}
                                                 : std::vector<std::string>{});
        t.give(R_BX, "WORD _p_");
        t.give(R_DX, "WORD _q_");
        t.update(0);
        EXPECT_EQ(t.known(R_BL), p) << p;
        EXPECT_EQ(t.known(R_BH), p) << p;
        EXPECT_TRUE(t.unknown(R_DX) && t.unknown(R_DL)) << p;
    }
}

}  // namespace
}  // namespace tpx::regtest
