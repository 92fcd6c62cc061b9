// The constant multiply reduction's arithmetic: the signed-digit recoding,
// the cost of the two variants and the choice between them, and the
// sequences themselves, run on 16-bit registers for every constant.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "combine/multiply.h"

namespace tpx {
namespace {

// ---- recoding ---------------------------------------------------------------

std::vector<int> digits_of(const Recoding& r) { return {r.digit, r.digit + r.count}; }

// 2^count + sum of digit * 2^position, in 16 bits.
uint16_t value_of(const Recoding& r) {
    uint32_t v = 1u << r.count;
    for (int i = 0; i < r.count; ++i) v += static_cast<uint32_t>(r.digit[i] * (1 << i));
    return static_cast<uint16_t>(v);
}

TEST(Recoding, SmallConstantsWorkedByHand) {
    struct Case {
        uint16_t v;
        std::vector<int> digits;
    };
    const Case cases[] = {
        {0, {0}},                   // the one value the digits do not give
        {1, {}},                    // the leading 1 alone
        {2, {0}},
        {3, {+1}},                  // 2 + 1
        {7, {-1, 0, 0}},            // 8 - 1
        {10, {0, +1, 0}},           // 8 + 2
        {100, {0, 0, +1, 0, 0, +1}},  // 64 + 32 + 4
        {65535, {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(digits_of(recode(c.v)), c.digits) << c.v;
}

// Every constant: its digits give it back, fit in sixteen positions, and
// never put two non-zero digits side by side (one ADD or SUB at most per
// two shifts).
TEST(Recoding, EveryConstantGivesItselfBack) {
    for (uint32_t v = 1; v <= 65535; ++v) {
        Recoding r = recode(static_cast<uint16_t>(v));
        ASSERT_LE(r.count, 16) << v;
        ASSERT_EQ(value_of(r), v) << v;
        for (int i = 0; i < r.count; ++i) {
            ASSERT_TRUE(r.digit[i] >= -1 && r.digit[i] <= 1) << v;
            if (i > 0) {
                ASSERT_FALSE(r.digit[i] != 0 && r.digit[i - 1] != 0) << v;
            }
        }
    }
}

// ---- cost and choice ----------------------------------------------------------

const CostSetting no_switches{};
const CostSetting switch_t{false, true, false, -1};
const CostSetting switch_1{true, false, false, -1};
const CostSetting switch_1_t{true, true, false, -1};
const CostSetting cl_free{false, false, true, -1};

struct CostCase {
    uint16_t n;
    CostSetting setting;
    uint16_t time0, size0, time1, size1;  // variant of n, variant of -n
    int chosen;                           // -1: none accepted
};

// Costs added up by hand from the digits.
TEST(VariantChoice, CostsWorkedByHand) {
    const CostCase cases[] = {
        // 3 = [+1]: ADD 3/2 and one shift 2/2.
        {3, no_switches, 5, 4, 0, 0, 0},
        // -1: variant 1 has no digit, only NEG AX.
        {65535, no_switches, 5, 4, 3, 2, 1},
        // 10 = [0,+1,0]: two shifts before the ADD; -10 pays two runs of two.
        {10, no_switches, 7, 6, 17, 14, -1},
        {10, switch_t, 7, 6, 17, 14, 0},
        // 7 = [-1,0,0]; -7 = [+1,0,0,-1,0...]: 5/4 then 3+6/2+6, NEG 3/2.
        {7, no_switches, 5, 4, 17, 14, 0},
        // 100 with switch 1: runs of three as one shift by an immediate
        // (3 + 3+5 clocks, 2 + 3 bytes); -100 = [0,0,-1,0,0,+1,0,-1,0...].
        {100, switch_1, 22, 10, 35, 17, 0},
        // 17 = [+1,0,0,0]: the shifts above the last non-zero digit are free.
        {17, no_switches, 5, 4, 0, 0, 0},
    };
    for (const CostCase& c : cases) {
        Variant v0 = cost_variant(c.n, 0, c.setting);
        EXPECT_EQ(v0.time, c.time0) << c.n;
        EXPECT_EQ(v0.size, c.size0) << c.n;
        if (c.time1 || c.size1) {
            Variant v1 = cost_variant(c.n, 1, c.setting);
            EXPECT_EQ(v1.time, c.time1) << c.n;
            EXPECT_EQ(v1.size, c.size1) << c.n;
        }
        Variant chosen;
        bool accepted = choose_variant(c.n, c.setting, chosen);
        EXPECT_EQ(accepted ? chosen.number : -1, c.chosen) << c.n;
    }
}

// A run of four or more shifts at the first non-zero digit may be paid as
// MOV CL,k and a shift by CL when CL is usable: 4 bytes, 4k + 12 clocks.
TEST(VariantChoice, ShiftByClPaidOnceWhenUsable) {
    // 0x0210 = [0,0,0,0,+1,0,0,0,0]: a run of five before the ADD.
    Variant free_cl = cost_variant(0x0210, 0, cl_free);
    EXPECT_EQ(free_cl.size, 2 + 4);
    EXPECT_EQ(free_cl.time, 3 + 4 * 5 + 12);
    Variant held = cost_variant(0x0210, 0, CostSetting{false, false, false, 5});
    EXPECT_EQ(held.size, free_cl.size);
    Variant busy = cost_variant(0x0210, 0, CostSetting{false, false, false, 4});
    EXPECT_EQ(busy.size, 2 + 2 * 5);
    // 0x2210: the second run of five pays single shifts again.
    Variant twice = cost_variant(0x2210, 0, cl_free);
    EXPECT_EQ(twice.size, (2 + 4) + (2 + 2 * 5));
    // A run of ten: eight of its shifts as a byte move (4 bytes, 5 clocks).
    Variant nine = cost_variant(0x0A00, 0, no_switches);  // [0 x9,+1,0]
    EXPECT_EQ(nine.size, 2 + 4 + 2 * 2);
    EXPECT_EQ(nine.time, 3 + 5 + 2 * 2);
}

TEST(VariantChoice, WithoutSwitchesOnlySmallSequences) {
    std::vector<int> reduced;
    for (int n = -20; n <= 20; ++n) {
        Variant chosen;
        if (choose_variant(static_cast<uint16_t>(n), no_switches, chosen)) reduced.push_back(n);
    }
    // 0 and 1 and the powers of two need no ADD; 2^k +- 1 one; -2^k a NEG.
    const std::vector<int> expected = {-16, -8, -4, -2, -1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17};
    EXPECT_EQ(reduced, expected);
}

// For every constant and each setting: the chosen variant is the one the
// thresholds name, and its digits are those of n or of -n.
TEST(VariantChoice, EveryConstantFollowsTheThresholds) {
    const CostSetting settings[] = {no_switches, switch_t, switch_1, switch_1_t, cl_free};
    for (const CostSetting& s : settings) {
        int accepted_count = 0;
        for (uint32_t m = 0; m <= 65535; ++m) {
            uint16_t n = static_cast<uint16_t>(m);
            Variant v0 = cost_variant(n, 0, s), v1 = cost_variant(n, 1, s);
            const Variant& faster = v1.time < v0.time ? v1 : v0;
            const Variant& smaller = v1.size < v0.size ? v1 : v0;
            const Variant& expected = (s.switch_1 || s.switch_t) ? faster : smaller;
            bool expect_accepted = s.switch_1 ? faster.time < 35 : s.switch_t || smaller.size <= 4;
            Variant chosen;
            bool accepted = choose_variant(n, s, chosen);
            ASSERT_EQ(accepted, expect_accepted) << n;
            if (!accepted) continue;
            ++accepted_count;
            ASSERT_EQ(chosen.number, expected.number) << n;
            uint16_t digits_value = chosen.number ? static_cast<uint16_t>(0 - n) : n;
            if (digits_value != 0) {
                ASSERT_EQ(value_of(chosen.recoding), digits_value) << n;
            }
        }
        if (s.switch_t && !s.switch_1) {
            EXPECT_EQ(accepted_count, 65536);
        }
    }
}

// ---- the sequences on 16-bit registers -------------------------------------------

struct Machine {
    uint16_t ax = 0, dx = 0, memory = 0;

    uint16_t& reg(const char* name) { return std::strcmp(name, "AX") == 0 ? ax : dx; }
    uint16_t value(const char* text) {
        if (std::strcmp(text, "1") == 0) return 1;
        if (std::strcmp(text, "WORD _x_") == 0) return memory;
        return reg(text);
    }

    void run(const MultiplySequence& s) {
        for (int i = 0; i < s.count; ++i) step(s.line[i]);
    }

    // The mnemonics of the sequences differ in their first two letters.
    void step(const Instruction& in) {
        const char* m = in.mnemonic;
        uint16_t& target = reg(in.op1);
        switch (m[0] * 256 + m[1]) {
        case 'M' * 256 + 'O': target = value(in.op2); break;
        case 'S' * 256 + 'H': target = static_cast<uint16_t>(target << value(in.op2)); break;
        case 'A' * 256 + 'D': target = static_cast<uint16_t>(target + value(in.op2)); break;
        case 'S' * 256 + 'U': target = static_cast<uint16_t>(target - value(in.op2)); break;
        case 'X' * 256 + 'O': target = static_cast<uint16_t>(target ^ value(in.op2)); break;
        case 'N' * 256 + 'E': target = static_cast<uint16_t>(0 - target); break;
        case 'C' * 256 + 'W': dx = (ax & 0x8000) ? 0xFFFF : 0; break;
        default: FAIL() << "unexpected " << m;
        }
    }
};

const uint16_t inputs[] = {0, 1, 2, 3, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0xFFFE, 0x1234, 0xA5C3};

// Both variants of every constant, with the factor in AX and loaded from
// memory, compute the low word of the product; with CWD, DX is the sign
// extension of the low word.
TEST(MultiplySequence, EveryConstantComputesTheProduct) {
    for (uint32_t m = 0; m <= 65535; ++m) {
        uint16_t n = static_cast<uint16_t>(m);
        for (uint16_t number : {0, 1}) {
            Variant v = cost_variant(n, number, switch_t);
            MultiplySequence in_ax = multiply_sequence(n, v, nullptr, false);
            MultiplySequence loaded = multiply_sequence(n, v, "WORD _x_", true);
            for (uint16_t x : inputs) {
                uint16_t product = static_cast<uint16_t>(n * x);
                Machine a;
                a.ax = x;
                a.dx = 0x5A5A;
                a.run(in_ax);
                ASSERT_EQ(a.ax, product) << n << " * " << x << " variant " << number;
                Machine b;
                b.ax = n;
                b.memory = x;
                b.run(loaded);
                ASSERT_EQ(b.ax, product) << n << " * " << x << " loaded, variant " << number;
                ASSERT_EQ(b.dx, (product & 0x8000) ? 0xFFFF : 0) << n << " * " << x;
            }
        }
    }
}

// The texts of the examples: 10, 7 and -1.
TEST(MultiplySequence, ExamplesLineByLine) {
    auto text = [](uint16_t n, const CostSetting& s) {
        Variant v;
        EXPECT_TRUE(choose_variant(n, s, v)) << n;
        MultiplySequence seq = multiply_sequence(n, v, nullptr, false);
        std::string out;
        for (int i = 0; i < seq.count; ++i) {
            out += seq.line[i].mnemonic;
            if (seq.line[i].op1[0]) out += std::string(" ") + seq.line[i].op1;
            if (seq.line[i].op2[0]) out += std::string(",") + seq.line[i].op2;
            out += " / ";
        }
        return out;
    };
    EXPECT_EQ(text(10, switch_t), "MOV DX,AX / SHL AX,1 / SHL AX,1 / ADD AX,DX / SHL AX,1 / ");
    EXPECT_EQ(text(7, no_switches), "MOV DX,AX / SHL AX,1 / SHL AX,1 / SHL AX,1 / SUB AX,DX / ");
    EXPECT_EQ(text(65535, no_switches), "NEG AX / ");
    EXPECT_EQ(text(0, no_switches), "XOR AX,AX / ");
    EXPECT_EQ(text(8, no_switches), "SHL AX,1 / SHL AX,1 / SHL AX,1 / ");
}

}  // namespace
}  // namespace tpx
