// The semantics on the points the emulator comparison cannot see: which
// flags are undefined and when reading one spoils `ok`, which lines are
// refused, and where memory operands point.
#include "prove/semantics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tpx::prove {
namespace {

// Runs instruction lines on a wholly symbolic machine state and asks the solver whether a claim
// about the result holds for every register, flag and memory value. Tests pass lines to step or
// run, which change the given state in place and return an empty reason on success. They then
// compare its terms with a copy taken beforehand. gtest builds a new fixture for each test, so a
// repeat limit set in one does not reach another.
class SemanticsTest : public ::testing::Test {
protected:
    // Must stay the first member: sem and s hold terms of this context, so it has to be built
    // before them and destroyed after them.
    z3::context ctx;
    Semantics sem{ctx};
    State s = sem.initial("s_");

    // Holds for every initial state.
    bool valid(const z3::expr& claim) {
        // A claim holds everywhere when its negation has no model. Any other answer, unknown
        // included, gives false.
        z3::solver solver(ctx);
        solver.add(!claim);
        return solver.check() == z3::unsat;
    }
    void run(const std::vector<std::string>& lines) {
        // ASSERT_EQ needs a void function and returns only from this helper, so after a refused
        // line the calling test still goes on.
        for (const std::string& line : lines) ASSERT_EQ(sem.step(s, line), "") << line;
    }
    z3::expr word(int value) { return ctx.bv_val(value, 16); }
};

TEST_F(SemanticsTest, AddOfOneAtTheTopOfTheSignedByteRangeOverflows) {
    State start = s;
    run({"MOV AL,7FH", "ADD AL,1"});
    // 7FH + 1 = 80H: the sign bit comes on and 127 turns into -128 (SF, OF), the low nibble
    // carries (AF), nothing leaves bit 7 (CF clear) and one set bit is odd parity (PF clear). AH
    // has to come through from the start state.
    EXPECT_TRUE(valid(s.reg[AX] == z3::concat(start.reg[AX].extract(15, 8), ctx.bv_val(0x80, 8))));
    EXPECT_TRUE(valid(s.flag[OF] == 1 && s.flag[SF] == 1 && s.flag[AF] == 1 && s.flag[ZF] == 0 &&
                      s.flag[CF] == 0 && s.flag[PF] == 0));
}

TEST_F(SemanticsTest, IncLeavesCarryAndItsDefinedness) {
    run({"MUL BX"});  // leaves ZF undefined, CF defined
    // Taken between the two lines, so the claim below compares INC's carry with the one MUL left.
    z3::expr cf = s.flag[CF];
    run({"INC AX"});
    EXPECT_TRUE(valid(s.flag[CF] == cf && s.flag_defined[CF] && s.flag_defined[ZF]));
}

TEST_F(SemanticsTest, ShiftByClOfZeroLeavesEveryFlagAsItWas) {
    State start = s;
    run({"MOV CL,0", "SHL AX,CL"});
    for (int f = 0; f < FLAG_COUNT; ++f) {
        EXPECT_TRUE(valid(s.flag[f] == start.flag[f])) << f;
        EXPECT_TRUE(valid(s.flag_defined[f])) << f;
    }
    EXPECT_TRUE(valid(s.reg[AX] == start.reg[AX]));
}

TEST_F(SemanticsTest, OverflowAfterAShiftByAnUnknownCountMayBeUndefined) {
    run({"SHR AX,CL"});
    // A count of 2 is enough to make this claim fail; the next one pins down that a count of 1
    // does define OF.
    EXPECT_FALSE(valid(s.flag_defined[OF]));
    EXPECT_TRUE(valid(z3::implies(s.reg[CX].extract(7, 0) == 1, s.flag_defined[OF])));
    EXPECT_TRUE(valid(s.flag_defined[CF] && s.flag_defined[ZF]));
    std::string reason;
    // branch_taken may narrow ok in the state it is given, so each jump gets its own copy of s.
    State jo = s;
    sem.branch_taken(jo, "JO L1", &reason);
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(valid(jo.ok));  // CL = 2: JO reads an undefined OF
    State jz = s;
    sem.branch_taken(jz, "JZ L1", &reason);
    // The bound is needed because a count of 32 or more spoils ok by itself, whatever flag the
    // jump reads.
    EXPECT_TRUE(valid(z3::implies(z3::ult(s.reg[CX].extract(7, 0), ctx.bv_val(32, 8)), jz.ok)));
}

TEST_F(SemanticsTest, ReadingAnUndefinedFlagSpoilsOk) {
    struct Case {
        std::vector<std::string> lines;
        // True means ok holds from every initial state, false that some state spoils it. In the
        // IDIV row, -32768 / -1 = 32768 does not fit a signed word, which is a divide error.
        bool ok;
    } cases[] = {
        {{"AND AX,BX", "ADC CX,0"}, true},   // AND clears CF
        {{"AND AX,BX", "LAHF"}, false},      // AF is undefined after AND
        {{"MUL CX", "SBB AX,AX"}, true},     // MUL sets CF
        {{"MUL CX", "LAHF"}, false},
        {{"MOV CL,1", "SHL AX,CL", "RCL DX,1"}, true},
        {{"XOR AX,AX", "CMC"}, true},
        {{"MOV BL,0", "DIV BL"}, false},      // divide error
        {{"MOV DX,0", "MOV BX,7", "DIV BX"}, true},
        {{"MOV AX,-32768", "CWD", "MOV BX,-1", "IDIV BX"}, false},
        {{"MOV CL,32", "SHL AX,CL"}, false},  // later processors take the count modulo 32
        {{"MOV CL,31", "SHL AX,CL"}, true},
        {{"ROR AX,40"}, false},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh state, since an ok spoiled by one row would carry over into the
        // next.
        State t = sem.initial("t_");
        for (const std::string& line : c.lines) ASSERT_EQ(sem.step(t, line), "") << line;
        EXPECT_EQ(valid(t.ok), c.ok) << c.lines.back();
    }
}

TEST_F(SemanticsTest, MemoryOperandsPointWhereTheAssemblerPutsThem) {
    z3::expr x = sem.symbol("_x_");
    struct Case {
        const char* operand;
        // The index of the segment register expected: SS when BP is the base, otherwise DS, unless
        // the operand names a segment, before or after the size keyword.
        int segment;
        // Sixteen-bit terms, so the sums wrap within the segment as the addresses do.
        z3::expr offset;
    } cases[] = {
        {"WORD _x_", DS, x},
        {"WORD _x_[BX+2]", DS, x + s.reg[BX] + 2},
        {"WORD _x_+4[SI]", DS, x + 4 + s.reg[SI]},
        {"WORD [BP-4]", SS, s.reg[BP] - 4},
        {"WORD [BP+SI]", SS, s.reg[BP] + s.reg[SI]},
        {"WORD [BX][DI]", DS, s.reg[BX] + s.reg[DI]},
        {"ES:WORD [BX]", ES, s.reg[BX]},
        {"WORD SS:[BX+0AH]", SS, s.reg[BX] + 10},
        {"DS:WORD [BP+2]", DS, s.reg[BP] + 2},
        {"WORD [1234H]", DS, word(0x1234)},
    };
    for (const Case& c : cases) {
        std::string reason;
        z3::expr v = sem.value(s, c.operand, 16, &reason);
        EXPECT_EQ(reason, "") << c.operand;
        // Memory is symbolic, so the two loads agree in every state only if they read the same
        // address.
        EXPECT_TRUE(valid(v == sem.load16(s, s.reg[c.segment], c.offset))) << c.operand;
    }
    std::string reason;
    EXPECT_TRUE(valid(sem.value(s, "OFFSET _x_", 16, &reason) == x));
    EXPECT_TRUE(valid(sem.value(s, "-2", 16, &reason) == 0xFFFE));
    EXPECT_TRUE(valid(sem.value(s, "0FFH", 8, &reason) == 0xFF));
    EXPECT_EQ(reason, "");
}

TEST_F(SemanticsTest, AddressConstantsAndFarPointers) {
    z3::expr p = sem.symbol("_p_");
    z3::expr p_seg = sem.symbol("SEG _p_");
    // In the address constant the word at +2 is the segment and the word at +0 the offset. After
    // the push the offset is the word at SS:SP.
    run({"MOV ES,@DWORD _p_+2", "MOV SI,@DWORD _p_", "PUSH @DWORD _p_"});
    EXPECT_TRUE(valid(s.reg[ES] == p_seg && s.reg[SI] == p && sem.load16(s, s.reg[SS], s.reg[SP]) == p));
    run({"LES BX,@DWORD _p_"});
    EXPECT_TRUE(valid(s.reg[BX] == p && s.reg[ES] == p_seg));
    // the size keyword of a far-pointer load changes nothing
    State word = sem.initial("w_");
    // Both states must start from the same symbols, or their results could not be compared.
    State dword = word;
    ASSERT_EQ(sem.step(word, "LES BX,ES:WORD _fp_"), "");
    ASSERT_EQ(sem.step(dword, "LES BX,ES:DWORD _fp_"), "");
    EXPECT_TRUE(valid(word.reg[BX] == dword.reg[BX] && word.reg[ES] == dword.reg[ES]));
    // a library routine's text joins the mnemonic and its first operand
    State joined = sem.initial("j_");
    State plain = joined;
    ASSERT_EQ(sem.step(joined, " AND,BYTE _FTEMP[1],243"), "");
    ASSERT_EQ(sem.step(plain, " AND BYTE _FTEMP[1],243"), "");
    // The address is a free constant, so a valid claim covers all 2^20 bytes of memory.
    EXPECT_TRUE(valid(z3::select(joined.memory, ctx.bv_const("a", 20)) ==
                      z3::select(plain.memory, ctx.bv_const("a", 20))));
}

TEST_F(SemanticsTest, AWordAtTheEndOfASegmentWrapsToItsStart) {
    run({"MOV BX,0FFFFH", "MOV WORD [BX],1234H"});
    // The low byte 34H goes to offset FFFFH and the high byte 12H to offset 0 of the same segment,
    // not to the next physical address.
    EXPECT_TRUE(valid(sem.load8(s, s.reg[DS], word(0xFFFF)) == 0x34));
    EXPECT_TRUE(valid(sem.load8(s, s.reg[DS], word(0)) == 0x12));
}

TEST_F(SemanticsTest, RepWithAKnownCountRunsThatOften) {
    State start = s;
    // The direction flag is symbolic at the start; without CLD, SI and DI could also count down.
    run({"CLD", "MOV CX,3", "REP MOVSB"});
    EXPECT_TRUE(valid(s.reg[CX] == 0 && s.reg[SI] == start.reg[SI] + 3 && s.reg[DI] == start.reg[DI] + 3));
    // Read from the start state, since the copy itself may overwrite the source. With DI = SI + 1
    // the first move would replace this very byte, hence the distance asked for below.
    z3::expr second = sem.load8(start, start.reg[DS], start.reg[SI] + 1);
    // where source and destination do not overlap, the second byte arrives
    EXPECT_TRUE(valid(z3::implies(start.reg[DS] == start.reg[ES] &&
                                      z3::uge(start.reg[DI] - start.reg[SI], word(4)),
                                  sem.load8(s, start.reg[ES], start.reg[DI] + 1) == second)));
}

TEST_F(SemanticsTest, RepUnderALimitHoldsOnlyForCountsUpToIt) {
    State start = s;
    sem.set_repeat_limit(4);
    run({"CLD", "REPNE SCASB"});
    EXPECT_TRUE(valid(z3::implies(z3::ule(start.reg[CX], word(4)), s.ok)));
    // a count of 5 is fine when the fourth byte already matches
    EXPECT_FALSE(valid(z3::implies(s.ok, z3::ule(start.reg[CX], word(4)))));
    // Without a match the scan uses up the whole count: from CX = 3, DI moves on by 3 and CX ends
    // at 0.
    EXPECT_TRUE(valid(z3::implies(s.ok && s.flag[ZF] == 0, s.reg[CX] == 0 &&
                                  s.reg[DI] == start.reg[DI] + start.reg[CX])));
}

TEST_F(SemanticsTest, AWindowFollowsAForwardJumpOnBothPaths) {
    sem.set_repeat_limit(4);
    State start = s;
    State word_wise = s;
    ASSERT_EQ(sem.run(s, {"REP MOVSB"}), "");
    // With CX = 3, SHR leaves CX = 1 and sets the carry, so JAE falls through, MOVSB moves the odd
    // byte and MOVSW one word. With CX = 2 the carry is clear and MOVSB is skipped.
    ASSERT_EQ(sem.run(word_wise, {"SHR CX,1", "JAE _TPX_1", "MOVSB", "_TPX_1:", "REP MOVSW"}), "");
    // Neither window has a CLD, so the clear direction flag must be assumed here, along with a
    // count inside the limit.
    z3::expr within = start.flag[DF] == 0 && z3::ule(start.reg[CX], word(4));
    EXPECT_TRUE(valid(z3::implies(within, s.ok && word_wise.ok)));
    EXPECT_TRUE(valid(z3::implies(within, s.reg[SI] == word_wise.reg[SI] && s.reg[DI] == word_wise.reg[DI] &&
                                              s.reg[CX] == word_wise.reg[CX])));

    State t = sem.initial("t_");
    EXPECT_NE(sem.run(t, {"JZ L1", "MOV AX,1"}), "");  // out of the window
    EXPECT_NE(sem.run(t, {"L1:", "JMP L1"}), "");      // backwards
}

TEST_F(SemanticsTest, AJumpOverALineKeepsTheStateOfThePathTaken) {
    State start = s;
    ASSERT_EQ(sem.run(s, {"OR AX,AX", "JZ L1", "MOV BX,1", "MOV BYTE [SI],7", "JMP SHORT L2", "L1: MOV BX,2",
                          "L2:"}),
              "");
    // AX = 0 jumps to L1 and gives BX = 2. Any other value gives 1, stores the 7 and jumps past
    // L1.
    EXPECT_TRUE(valid(s.reg[BX] == z3::ite(start.reg[AX] == 0, word(2), word(1))));
    z3::expr old = sem.load8(start, start.reg[DS], start.reg[SI]);
    EXPECT_TRUE(valid(sem.load8(s, s.reg[DS], s.reg[SI]) == z3::ite(start.reg[AX] == 0, old, ctx.bv_val(7, 8))));
    // OR leaves AF undefined, but JZ reads only ZF, so ok survives the merge of both paths.
    EXPECT_TRUE(valid(s.ok));
}

TEST_F(SemanticsTest, LinesThatCannotBeEncodedAreRefused) {
    // Some of these are refused only in this setting: REP MOVSB has an unknown CX and no repeat
    // limit, and JZ belongs to branch_taken or run, not step. Others fail on size, such as 300 for
    // AL or a store to [BX] with no width.
    const char* refused[] = {
        "_CALL f_",        "CALL _FLOADD",        "INT 21H",          "PUSHF",
        "FLD QWORD [BX]",  "mov ax,bx",           "JZ L1",            "IN AL,DX",
        "MOV AX,BYTE _x_", "MOV WORD [BX],WORD [SI]", "PUSH SP",      "REP MOVSB",
        "SHL AX,DX",       "MOV ES,5",            "ADD AX,'A'",       "MOV AL,300",
        "MOV [BX],5",      "LEA AX,BX",           "ENTER 4,1",        "MOV AX,[BX+CX]",
        "MOV SI,SEG @_p",  "MOV ES,SEG _p_",      "ASSUME CS:CODE",   "MOV AX,10000H",
    };
    for (const char* line : refused) {
        State t = sem.initial("t_");
        EXPECT_NE(sem.step(t, line), "") << line;
    }
    // Only acceptance is checked here, not that the state stays as it was.
    for (const char* line : {"", " LINE 12", "; a comment", "L1:", " NOP"}) {
        State t = sem.initial("t_");
        EXPECT_EQ(sem.step(t, line), "") << line;
    }
}

}  // namespace
}  // namespace tpx::prove
