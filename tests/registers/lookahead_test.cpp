// The flags-needed test and the liveness search, with their caches.
#include <gtest/gtest.h>

#include <string>

#include "flow/labels.h"
#include "registers/contents.h"
#include "source/editing.h"
#include "tests/registers/register_fixture.h"

namespace tpx::regtest {
namespace {

TEST(FlagsRead, EveryReaderUntilTheFlagsAreSetAgain) {
    constexpr uint16_t C = FLAG_C, Z = FLAG_Z, S = FLAG_S, O = FLAG_O, ALL = FLAGS_ALL;
    struct Case {
        const char* after;  // the lines after « ADD AX,1»
        uint16_t expected;
    } cases[] = {
        {" JB L1_", C},
        {" MOV BX,CX\n JZ L1_", Z},
        {" ADC DX,0", C},
        {" SBB DX,0", C},
        {" ; a comment\n DB 90H\n JNZ L1_", Z},
        {" JZ L1_\n JL L2_\n JS L3_", Z | S | O},    // past the jumps that do not jump
        {" JNC L1_\n JO L2_\n JPE L3_", C | O | FLAG_P},
        {" PUSHF", ALL},
        {" MOV BX,CX\n ADD BX,1\n JZ L1_", 0},
        {" CMP AX,2\n JZ L1_", 0},
        {" CALL f_\n JZ L1_", 0},
        {" RET", 0},
        {" JMP L1_", 0},
        {" INC WORD _n_\n ADC DX,0", C},              // INC and DEC keep the carry
        {" DEC CX\n JZ L1_\n JB L2_", C},
        {" INC CX\n JZ L1_", 0},
        {" SHL BX,CL\n JZ L1_", Z},                    // CL may be 0
        {" SHL BX,1\n JZ L1_", 0},
        {" SAHF\n JO L1_", O},
        {"L2_:\n JZ L1_", Z},                          // the line falls into the label
        {" JNZ L3_\n SUB BX,0\nL3_:\n JL L2_", Z | S | O},  // the jump hands them to L3_
        {" JMP L3_\nL4_:\n MOV AX,1\nL3_:\n JB L2_", C},
        {" JNZ L3_\n SUB BX,0\n LINE 4\nL3_:\n JL L2_", Z},  // not into another statement
        {" LINE 7\n JZ L1_", 0},
        {" mov ax,1\n JZ L1_", ALL},                   // code written by hand
        {" MOV BX,CX", 0},                              // the input ends
    };
    for (const Case& c : cases) {
        RegisterRun t(std::string(" ADD AX,1\n") + c.after);
        EXPECT_EQ(flags_read(t.run(), t.line(0)), c.expected) << c.after;
        EXPECT_EQ(flags_needed(t.run(), t.line(0)), c.expected != 0) << c.after;
    }
}

TEST(FlagsRead, AJumpBackHandsTheFlagsToWhatItsLabelReads) {
    RegisterRun t(" ADD AX,1\n JNZ L8_\n CMP AX,BX");
    label_create(t.run(), "L8_")->flags = LABEL_DEFINED;
    EXPECT_EQ(flags_read(t.run(), t.line(0)), FLAGS_ALL);  // nothing known of L8_
    RegisterRun u(" ADD AX,1\n JNZ L8_\n CMP AX,BX");
    LabelEntry* l8 = label_create(u.run(), "L8_");
    l8->flags = LABEL_DEFINED;
    l8->passed_flags = FLAG_C;  // L8_: ADC DX,0
    l8->passed_flags_known = true;
    EXPECT_EQ(flags_read(u.run(), u.line(0)), FLAG_Z | FLAG_C);
}

// What a label line's walk found is kept in the label's own entry, so that
// it goes with the entry; a label without one keeps nothing, and a function
// entry forgets what the labels of the function before found.
TEST(FlagsRead, ALabelLineLeavesItsFlagsInItsEntry) {
    RegisterRun t("L8_: ADC DX,0\n MOV AX,BX\nL9_: MOV CX,1\ng_: PUSH BP");
    LabelEntry* l8 = label_create(t.run(), "L8_");
    l8->flags = LABEL_DEFINED;
    after_line(t.run(), t.line(0));
    EXPECT_TRUE(l8->passed_flags_known);
    EXPECT_EQ(l8->passed_flags, FLAG_C);
    after_line(t.run(), t.line(2));
    EXPECT_EQ(label_peek(t.run(), "L9_"), nullptr);
    after_line(t.run(), t.line(3));
    EXPECT_FALSE(l8->passed_flags_known);
}

TEST(FlagsNeeded, OneAnswerKeptPerLine) {
    RegisterRun t(" ADD AX,1\n JB L1_\n ADD BX,1");
    EXPECT_EQ(flags_needed(t.run(), t.line(0)), 1);
    annotate(t.line(1), ";         Dead code eliminated -->");
    EXPECT_EQ(flags_needed(t.run(), t.line(0)), 1);  // the stored answer
    EXPECT_EQ(flags_needed(t.run(), t.line(2)), 0);  // another line: a new walk
    EXPECT_EQ(flags_needed(t.run(), t.line(0)), 0);  // the dead JB is skipped now
}

TEST(NextReader, FirstReaderOrNone) {
    struct Case {
        const char* code;  // the question is asked of the first line
        RegisterIndex r;
        int reader;  // index of the expected line, -1 for none
    } cases[] = {
        {" MOV AX,5\n MOV BX,CX\n PUSH AX", R_AX, 2},
        {" MOV AX,5\n MOV AX,WORD _n_\n PUSH AX", R_AX, -1},
        {" MOV AL,5\n MOV BX,CX\n PUSH AX", R_AL, 2},         // the family counts
        {" MOV AX,5\n MOV BX,WORD [SI]\n MOV CX,AX", R_SI, 1},  // read in an address
        {" MOV AX,5\n MOV AL,BYTE _c_\n PUSH AX", R_AX, 1},   // AH is still needed
        {" MOV AL,5\n MOV AH,BYTE _c_\n PUSH AX", R_AL, 1},   // AL is still needed
        {" MOV AX,5\n XOR AL,AL\n PUSH AX", R_AX, 1},
        {" MOV AL,5\n MOV AL,3\n PUSH AX", R_AL, -1},
        {" MOV AL,5\n MOV AX,3\n PUSH AX", R_AL, -1},
        {" MOV AX,5\n MOV AH,3\n MOV AL,2", R_AH, -1},
        {" MOV AX,5\n XOR AX,AX\n PUSH AX", R_AX, -1},
        {" MOV AX,5\n ; note\n PUSH AX", R_AX, 2},
        {" MOV AX,5\n LINE 3\n PUSH AX", R_AX, -1},
        {" MOV AX,5\n mov bx,ax", R_AX, -1},
        {" MOV AX,5\nL4_:\n PUSH AX", R_AX, 1},  // read past the label: the label
        {" MOV AX,5\nL4_:\n MOV AX,1", R_AX, -1},
        {" MOV AX,5\n JZ L4_\n PUSH AX", R_AX, 1},  // empty label table: the jump
        {" MOV AX,5\n JMP L4_", R_AX, 1},
        {" MOV AX,5\n CALL foo_\n PUSH AX", R_AX, -1},
        {" MOV AX,5\n CALL _FADD", R_AX, 1},
        {" MOV AX,5", R_AX, -1},
    };
    for (const Case& c : cases) {
        RegisterRun t(c.code);
        Line* expected = c.reader < 0 ? nullptr : t.line(static_cast<size_t>(c.reader));
        EXPECT_EQ(next_reader(t.run(), t.reg(c.r), t.line(0)), expected) << c.code;
    }
}

TEST(NextReader, JumpsConsultTheLabelTable) {
    // A backward jump: the label is behind us, the value is not needed there.
    RegisterRun t(" MOV AX,5\n JZ L8_");
    label_create(t.run(), "L8_")->flags = LABEL_DEFINED;
    EXPECT_EQ(next_reader(t.run(), t.reg(R_AX), t.line(0)), nullptr);
    // The path that falls through the jump back reads it: it is needed at
    // the jump.
    RegisterRun back(" MOV AX,5\n JZ L8_\n MOV WORD _h_,AX");
    label_create(back.run(), "L8_")->flags = LABEL_DEFINED;
    EXPECT_EQ(next_reader(back.run(), back.reg(R_AX), back.line(0)), back.line(1));

    // Jumps to the label seen before: the snapshot of the register decides.
    auto with_snapshot = [](uint16_t flags) {
        RegisterRun u(" MOV AX,5\n JZ L8_");
        LabelEntry* e = label_create(u.run(), "L8_");
        e->flags = LABEL_SNAPSHOT;
        RegisterSnapshot snapshot{flags, 1, "5"};
        e->snapshot[R_AX] = &snapshot;
        bool needed = next_reader(u.run(), u.reg(R_AX), u.line(0)) == u.line(1);
        e->snapshot[R_AX] = nullptr;
        return needed;
    };
    EXPECT_TRUE(with_snapshot(OPND_ACC | KIND_NUMBER));
    EXPECT_TRUE(with_snapshot(OPND_ACC | REG_UNKNOWN));
    EXPECT_FALSE(with_snapshot(OPND_ACC | REG_UNDEFINED));
    EXPECT_FALSE(with_snapshot(OPND_ACC | KIND_NUMBER | REG_BARRIER));

    // The target does not need the value, but the path that falls through
    // the conditional jump reads it: the jump is the answer.  JMP has no
    // such path.
    for (const char* code : {" MOV AX,5\n JZ L8_\n PUSH AX", " MOV AX,5\n JMP L8_\n PUSH AX"}) {
        RegisterRun u(code);
        LabelEntry* e = label_create(u.run(), "L8_");
        e->flags = LABEL_SNAPSHOT;
        RegisterSnapshot undefined{static_cast<uint16_t>(OPND_ACC | REG_UNDEFINED), 0, ""};
        e->snapshot[R_AX] = &undefined;
        Line* expected = u.line(1)->mnemonic[1] == 'Z' ? u.line(1) : nullptr;
        EXPECT_EQ(next_reader(u.run(), u.reg(R_AX), u.line(0)), expected) << code;
        e->snapshot[R_AX] = nullptr;
    }
}

TEST(NextReader, LabelsWhoseNameBeginsWithAnUnderscore) {
    // Not in the table: needed after a JMP; else the value falls through
    // the label, and a read after it makes the label line the answer.
    RegisterRun t(" MOV AX,5\n MOV BX,1\n_T1:\n PUSH AX\n JMP L2_\n_T2:\n PUSH AX");
    EXPECT_EQ(next_reader(t.run(), t.reg(R_AX), t.line(0)), t.line(2));
    EXPECT_EQ(next_reader(t.run(), t.reg(R_AX), t.line(4)), t.line(5));

    // Reached only from dead code: the search goes on after the label.
    RegisterRun u(" MOV AX,5\n_T3:\n MOV BX,1\n PUSH AX");
    label_create(u.run(), "_T3")->flags = LABEL_DEAD_REF;
    EXPECT_EQ(next_reader(u.run(), u.reg(R_AX), u.line(0)), u.line(3));

    // Jumps recorded: the snapshot decides.
    RegisterRun v(" MOV AX,5\n_T4:\n PUSH AX");
    LabelEntry* e = label_create(v.run(), "_T4");
    e->flags = LABEL_SNAPSHOT;
    EXPECT_EQ(next_reader(v.run(), v.reg(R_AX), v.line(0)), v.line(1));  // no snapshot
    RegisterSnapshot undefined{static_cast<uint16_t>(OPND_ACC | REG_UNDEFINED), 0, ""};
    e->snapshot[R_AX] = &undefined;
    EXPECT_EQ(next_reader(v.run(), v.reg(R_AL), v.line(0)), v.line(1));  // AL's own snapshot
    EXPECT_EQ(next_reader(v.run(), v.reg(R_AX), v.line(0)), nullptr);
    e->snapshot[R_AX] = nullptr;
}

TEST(NextReader, OneAnswerKeptPerRegisterAndLine) {
    RegisterRun t(" MOV AX,5\n MOV BX,CX\n PUSH AX\n PUSH CX");
    EXPECT_EQ(next_reader(t.run(), t.reg(R_AX), t.line(0)), t.line(2));
    annotate(t.line(2), ";         Dead code eliminated -->");
    EXPECT_EQ(next_reader(t.run(), t.reg(R_AX), t.line(0)), t.line(2));  // stored
    EXPECT_EQ(next_reader(t.run(), t.reg(R_CX), t.line(0)), t.line(1));  // another register
    EXPECT_EQ(next_reader(t.run(), t.reg(R_AX), t.line(0)), nullptr);
}

}  // namespace
}  // namespace tpx::regtest
