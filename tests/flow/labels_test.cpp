// The label table and what jumps and label lines do to the registers: the
// merge, the snapshots a jump records, the registers a label line gets, and
// what the path after a conditional jump learns from a compare.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flow/labels.h"
#include "registers/contents.h"
#include "rules/handlers.h"
#include "source/symbols.h"
#include "tests/flow/flow_fixture.h"

namespace tpx {
namespace {

using flowtest::FlowRun;

RegisterRecord record(uint16_t flags, const char* text) {
    RegisterRecord r{};
    r.name = "AX";
    r.flags = flags;
    r.content_length = static_cast<uint16_t>(std::strlen(text));
    std::strcpy(r.content_text, text);
    return r;
}

RegisterSnapshot snapshot(uint16_t flags, const char* text) {
    RegisterSnapshot s{};
    s.flags = flags;
    s.content_length = static_cast<uint16_t>(std::strlen(text));
    std::strcpy(s.content_text, text);
    return s;
}

constexpr uint16_t NUMBER = KIND_NUMBER | 0x0001;  // AX holding a number
constexpr uint16_t MEMORY = KIND_MEMORY | 0x0001;

TEST(Merge, StateOfTheJoinedPaths) {
    struct Case {
        uint16_t r_flags;
        const char* r_text;
        uint16_t s_flags;
        const char* s_text;
        uint16_t merged;
    } cases[] = {
        // Undefined on either side wins, and drops the barrier.
        {REG_UNDEFINED | 1, "", NUMBER, "5", REG_UNDEFINED},
        {NUMBER | REG_BARRIER, "5", REG_UNDEFINED | 1, "", REG_UNDEFINED},
        // Unknown on either side, with the barrier of either.
        {REG_UNKNOWN | 1, "", NUMBER | REG_BARRIER, "5", REG_UNKNOWN | REG_BARRIER},
        // Different contents: by text, by length, by kind.
        {NUMBER, "5", NUMBER, "6", REG_UNKNOWN},
        {NUMBER, "5", NUMBER, "50", REG_UNKNOWN},
        {NUMBER, "5", MEMORY, "5", REG_UNKNOWN},
        // The same content: the record's flags, with either side's barrier.
        {NUMBER, "5", NUMBER, "5", NUMBER},
        {NUMBER, "5", NUMBER | REG_BARRIER, "5", NUMBER | REG_BARRIER},
        {MEMORY | REG_BARRIER, "WORD _x_", MEMORY, "WORD _x_", MEMORY | REG_BARRIER},
    };
    for (const Case& c : cases) {
        RegisterRecord r = record(c.r_flags, c.r_text);
        RegisterSnapshot s = snapshot(c.s_flags, c.s_text);
        EXPECT_EQ(merged_state(r, s), c.merged) << c.r_text << " / " << c.s_text;
    }
}

TEST(LabelTable, LookupMovesToTheFrontAndDropFreesSnapshots) {
    FlowRun t("");
    tpx::Run& run = t.run();
    note_jump(run, "L1");  // with snapshots
    label_create(run, "L2");
    label_create(run, "L3");
    size_t blocks = run.heap.live_blocks;
    EXPECT_EQ(label_find(run, "L9"), nullptr);
    LabelEntry* l1 = label_find(run, "L1");
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(run.registers.labels, l1);
    EXPECT_STREQ(l1->next->name(), "L3");
    EXPECT_EQ(label_drop_first(run), 1);
    EXPECT_EQ(run.heap.live_blocks, blocks - 1 - GENERAL_REGISTERS);
    label_clear(run);
    EXPECT_EQ(run.registers.labels, nullptr);
    EXPECT_EQ(label_drop_first(run), 0);
}

// ---- jumps and label lines --------------------------------------------------

class LabelFlow : public ::testing::Test {
protected:
    // Label lines of one function, none of them jumped back to.
    FlowRun t{"L1:\nL2:\n_TPX_1:\nL1:"};
    tpx::Run& run = t.run();
    Line* label(const char* text) {
        for (size_t k = 0; Line* l = t.line(k); ++k)
            if (std::strcmp(l->label, text) == 0) return l;
        return nullptr;
    }

    bool barrier(RegisterIndex i) { return (t.reg(i)->flags & REG_BARRIER) != 0; }
    bool all_barriers() {
        for (int i = 0; i < GENERAL_REGISTERS; ++i)
            if (!barrier(static_cast<RegisterIndex>(i))) return false;
        return true;
    }
};

TEST_F(LabelFlow, JumpsOnlyGiveTheLabelTheirMergedContents) {
    t.give(R_AX, "5");
    t.give(R_BX, "WORD _p_");
    note_jump(run, "L1");
    t.give(R_AX, "6");
    note_jump(run, "L1");  // AX differs, BX is the same
    t.give(R_BX, "7");     // the line before the label cannot fall through
    run.flow.code_unreachable = 1;
    define_label(run, label("L1:"), opcode_entry(OP_JMP));
    EXPECT_TRUE(t.unknown(R_AX));
    EXPECT_EQ(t.content(R_AH), "0");  // the high halves agree
    EXPECT_TRUE(t.known(R_AH));
    EXPECT_TRUE(t.unknown(R_AL));
    EXPECT_EQ(t.content(R_BX), "WORD _p_");
    EXPECT_EQ(t.content(R_BL), "BYTE _p_");
    EXPECT_TRUE(t.undefined(R_CX));
    EXPECT_TRUE(all_barriers());        // L1 does not begin with "_"
    EXPECT_EQ(run.registers.labels, nullptr);  // the entry is done with
}

TEST_F(LabelFlow, FallingThroughMergesWithTheJumps) {
    t.give(R_AX, "5");
    t.give(R_CX, "WORD _n_");
    note_jump(run, "_TPX_1");
    t.give(R_CX, "WORD _m_");
    run.flow.code_unreachable = 0;
    define_label(run, label("_TPX_1:"), opcode_entry(OP_MOV));
    EXPECT_EQ(t.content(R_AX), "5");
    EXPECT_EQ(t.reg(R_AX)->flags & REG_CLASS_MASK, 0x0001);
    EXPECT_TRUE(t.unknown(R_CX));
    EXPECT_EQ(t.reg(R_CX)->flags & REG_CLASS_MASK, 0x0000);
    EXPECT_FALSE(barrier(R_AX));  // a label of the optimizer's own
}

TEST_F(LabelFlow, LabelWithoutJumpsResetsByTheLineBefore) {
    t.give(R_AX, "5");
    define_label(run, label("L1:"), opcode_entry(OP_JMP));
    EXPECT_TRUE(t.unknown(R_AX));
    EXPECT_TRUE(t.unknown(R_BX));
    ASSERT_NE(label_find(run, "L1"), nullptr);
    EXPECT_EQ(label_find(run, "L1")->flags, LABEL_DEFINED);  // stays for backward jumps
    t.give(R_AX, "5");
    define_label(run, label("L2:"), opcode_entry(OP_RET));
    EXPECT_TRUE(t.undefined(R_AX));
    EXPECT_TRUE(t.undefined(R_SI));
}

TEST_F(LabelFlow, BackwardJumpSetsBarriersWithoutSnapshots) {
    define_label(run, t.line(0), nullptr);
    t.give(R_AX, "5");
    LabelEntry* e = note_jump(run, "L1");
    EXPECT_EQ(e->flags, LABEL_DEFINED | LABEL_SNAPSHOT);
    EXPECT_EQ(e->snapshot[0], nullptr);
    EXPECT_TRUE(all_barriers());
    EXPECT_EQ(t.content(R_AX), "5");  // the content stays valid
    // The same label written a second time has no snapshots to take: it
    // resets like a label without jumps.
    define_label(run, t.line(3), nullptr);
    EXPECT_TRUE(t.undefined(R_AX));
}

TEST_F(LabelFlow, DeadJumpMarksTheLabel) {
    note_dead_jump(run, "L5");
    ASSERT_NE(label_find(run, "L5"), nullptr);
    EXPECT_EQ(label_find(run, "L5")->flags, LABEL_DEAD_REF);
    t.give(R_AX, "5");
    note_jump(run, "L5");  // a live jump to it as well
    EXPECT_EQ(label_find(run, "L5")->flags, LABEL_DEAD_REF | LABEL_SNAPSHOT);
    EXPECT_NE(label_find(run, "L5")->snapshot[R_AX], nullptr);
}

// At a label that a jump further down comes back to, the recorded jumps are
// not all the ways in: known contents are given up, undefined ones stay.
TEST(LoopHead, JumpBackFromTheSameFunctionOnly) {
    struct Case {
        const char* code;  // the label line first
        bool loop_head;
    } cases[] = {
        {"L1:\n MOV AX,1\n JMP L1", true},
        {"L1: JNZ L1", true},
        {"L1:\n MOV AX,1\n JMP WORD [BX]\n MOV AX,2\n DW 3,L1", true},
        {"L1:\n MOV AX,1\n JMP L2\nL2:\n RET", false},
        {"L1:\n RET\nf_: PUSH BP\n JMP L1", false},
        {"L1:\n RET\nf_:\n PUSH BP\n JMP L1", false},
        {"L1:\n RET\nL2:\n MOV AX,1\n PUSH BP\n JMP L1", true},
        {"L1:\n RET\n ; JMP L1", false},
        // A jump where nothing falls through is dead code and brings nobody
        // back; a label, a jump table, a directive or hand-written code does.
        {"L1:\n RET\n JMP L1", false},
        {"L1:\n JMP L2\n MOV AX,1\n JNZ L1\nL2:\n RET", false},
        {"L1:\n JMP L2\nL3:\n JNZ L1\nL2:\n RET", true},
        {"L1:\n RET\n DW L1", true},
        {"L1:\n RET\n jmp L1", true},
        {"L1:\n JMP WORD [BX]\n JMP L1", true},
        {"L1:\n JMP WORD [BX]\nL9:\n JMP L1", true},
        {"L1:\n CALL _SWITCH\n DW 2\n DW 1,L3\n JMP L1", true},
        {"L1:\n JMP WORD [BX]\n DW L3\nL3:\n RET\n JMP L1", false},
    };
    for (const Case& c : cases) {
        FlowRun t(c.code);
        tpx::Run& run = t.run();
        t.give(R_AX, "5");
        t.give(R_SI, "WORD _p_");
        note_jump(run, "L1");
        run.flow.code_unreachable = 0;
        define_label(run, t.line(0), opcode_entry(OP_MOV));
        EXPECT_EQ(t.known(R_AX), !c.loop_head) << c.code;
        EXPECT_EQ(t.known(R_SI), !c.loop_head) << c.code;
        EXPECT_EQ(t.unknown(R_AX), c.loop_head) << c.code;
        EXPECT_TRUE(t.undefined(R_BX)) << c.code;
    }
}

// The look over the rest of a function reads a bounded number of lines: a
// label whose look stopped short is a loop head, unless a look of its own
// reaches the end.
TEST(LoopHead, LongFunctionsAreLookedAtFromEachLabel) {
    auto lines = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += " NOP\n";
        return s;
    };
    FlowRun t("L1:\n" + lines(100) + "L2:\n" + lines(4000) + " RET");
    tpx::Run& run = t.run();
    Line* l2 = t.line(101);
    ASSERT_STREQ(l2->label, "L2:");
    EXPECT_TRUE(jumped_to_later(run, t.line(0), "L1"));  // 4102 lines: cut short
    EXPECT_FALSE(jumped_to_later(run, l2, "L2"));
    FlowRun far("L1:\n" + lines(100) + "L2:\n" + lines(5000) + " JMP L2");
    EXPECT_TRUE(jumped_to_later(far.run(), far.line(101), "L2"));
}

// ---- what the path that falls through learns -----------------------------------

struct Learned {
    const char* jump;
    RegisterIndex compared;
    const char* operand;  // the compared operand, as the second operand of a MOV
    const char* whole;    // content afterwards (nullptr: unchanged)
    const char* high;
    const char* low;
};

class JumpLearns : public ::testing::TestWithParam<Learned> {};

TEST_P(JumpLearns, FromTheComparisonRecord) {
    const Learned& c = GetParam();
    FlowRun t(std::string(" ") + c.jump + " L3\n MOV WORD _y_,AX");
    tpx::Run& run = t.run();
    for (RegisterIndex i : {R_AX, R_CX, R_SI}) t.give(i, "WORD [BP+4]");
    std::string before[REGISTER_COUNT];
    for (int i = 0; i < REGISTER_COUNT; ++i) before[i] = t.content(static_cast<RegisterIndex>(i));
    Operand k = t.operand(c.operand);
    RegisterState& s = run.registers;
    s.compare_register = t.reg(c.compared);
    s.compare_flags = k.flags;
    s.compare_length = k.length;
    std::memcpy(s.compare_text, k.text, k.length);
    s.compare_text[k.length] = '\0';
    t.make_current(t.line(0));
    EXPECT_EQ(rule_jump(run), 1);
    const RegisterInfo& info = register_table[c.compared];
    auto expect = [&](RegisterIndex i, const char* want) {
        if (i == R_NONE) return;
        if (!want) {
            EXPECT_EQ(t.content(i), before[i]) << c.jump << " " << c.operand << " " << i;
            return;
        }
        EXPECT_EQ(t.content(i), want) << c.jump << " " << c.operand << " " << i;
        EXPECT_EQ(t.reg(i)->content_length, std::strlen(want));
        EXPECT_EQ(t.reg(i)->flags & REG_CLASS_MASK, register_table[i].class_bits);
        EXPECT_TRUE(t.known(i));
    };
    expect(c.compared, c.whole);
    expect(info.high, c.high);
    expect(info.low, c.low);
    if (c.high && info.high != R_NONE) {
        bool zero = std::strcmp(c.high, "0") == 0;
        EXPECT_EQ(t.kind(info.high), KIND_NUMBER);
        EXPECT_EQ((t.reg(info.high)->flags & OPND_ZERO) != 0, zero);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, JumpLearns,
    ::testing::Values(
        // JNZ: the register equals the operand; a number splits into the halves.
        Learned{"JNZ", R_AX, "5", "5", "0", "5"},
        Learned{"JNZ", R_AX, "0FFFFH", "0FFFFH", "255", "255"},
        Learned{"JNZ", R_AX, "300", "300", "1", "44"},
        Learned{"JNZ", R_CX, "WORD _n_", "WORD _n_", nullptr, nullptr},
        Learned{"JNZ", R_SI, "-2", "-2", nullptr, nullptr},
        Learned{"JNZ", R_AL, "7", "7", nullptr, nullptr},
        // JA and JAE: the compare is unsigned, so only small numbers bound AH.
        Learned{"JA", R_AX, "255", nullptr, "0", nullptr},
        Learned{"JA", R_AX, "256", nullptr, nullptr, nullptr},
        Learned{"JA", R_AX, "300", nullptr, nullptr, nullptr},
        Learned{"JA", R_AX, "-1", nullptr, nullptr, nullptr},
        Learned{"JAE", R_AX, "256", nullptr, "0", nullptr},
        Learned{"JAE", R_AX, "257", nullptr, nullptr, nullptr},
        Learned{"JAE", R_AX, "WORD _n_", nullptr, nullptr, nullptr},
        // The other jumps learn nothing.
        Learned{"JZ", R_AX, "5", nullptr, nullptr, nullptr},
        Learned{"JB", R_AX, "5", nullptr, nullptr, nullptr},
        Learned{"JMP", R_AX, "5", nullptr, nullptr, nullptr}));

}  // namespace
}  // namespace tpx
