// The summary line: switch field, rounded percentages aligned to column 24,
// data and calls fields; counts beyond 16 bits.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "driver/run.h"
#include "driver/summary.h"

namespace tpx {
namespace {

// Checks the arithmetic and the column layout of the summary line. The tests hand a set of
// switches and six counts to summary, which puts them into a new run and returns the line built
// from it; percentage is also tested alone, since its rounding explains the less obvious figures
// in the lines.
struct Counts {
    int64_t read, removed, added, improved, data, calls;
};

std::string summary(std::initializer_list<Switch> on, Counts n) {
    tpx::Run run{RunSetup{}};
    for (int i = 0; i < SWITCH_COUNT; ++i) run.options.value[i] = 0;
    for (Switch s : on) run.options.value[s] = 1;
    run.lines_read = n.read;
    run.lines_removed = n.removed;
    run.lines_added = n.added;
    run.lines_improved = n.improved;
    run.data_saved = n.data;
    run.calls_saved = n.calls;
    return summary_line(run);
}

// The results fit adding a half, cutting toward zero and dropping the sign: 13 of 200 is 6.5 and
// gives 7, while -13 of 200 goes from -6.5 to -6 and gives 6. A total of zero gives 0, and shares
// above 100 are not capped.
TEST(Percentage, RoundedHalfUpAndUnsigned) {
    struct Case {
        int64_t p, t, q;
    } cases[] = {
        {0, 0, 0},   {5, 0, 0},    {13, 200, 7}, {1, 3, 33}, {2, 3, 67},  {130, 1000, 13},
        {-1, 100, 0}, {-13, 200, 6}, {-2, 3, 66}, {3, 3, 100}, {7, 2, 350}, {1, 201, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(percentage(c.p, c.t), c.q) << c.p << "/" << c.t;
}

// The first share is removed less added lines: (27 - 10) of 200 is 8.5%, shown as 9%. Its minus
// sign comes from the net count, so -1 of 100 prints as -0%. Data is right-aligned in 7 places and
// calls in 11; a longer number widens its field.
TEST(SummaryLine, Layout) {
    struct Case {
        std::initializer_list<Switch> on;
        Counts counts;
        const char* line;
    } cases[] = {
        {{SW_O}, {1000, 150, 20, 40, 0, 0},
         "+O:               13%,4% code      0 data          0 calls\r\n"},
        {{SW_C, SW_I, SW_J, SW_O, SW_7}, {200, 27, 10, 3, -8, 12},
         "+CIJO7:            9%,2% code     -8 data         12 calls\r\n"},
        {{SW_O}, {100, 1, 2, 0, 0, 0},
         "+O:               -0%,0% code      0 data          0 calls\r\n"},
        {{SW_O}, {0, 0, 0, 0, 0, 0},
         "+O:                0%,0% code      0 data          0 calls\r\n"},
        {{}, {3, 1, 0, 2, 1234567, 98765432101},
         "+:               33%,67% code1234567 data98765432101 calls\r\n"},
        // More switches than the 24 columns hold: no blanks at all.
        {{SW_A, SW_B, SW_C, SW_E, SW_F, SW_H, SW_I, SW_J, SW_M, SW_O, SW_P, SW_R, SW_S, SW_T, SW_1,
          SW_7},
         {3, 2, 0, 1, -12345678, 7},
         "+ABCEFHIJMOPRST17:67%,33% code-12345678 data          7 calls\r\n"},
        {{SW_A, SW_B, SW_C, SW_E, SW_F, SW_H, SW_I, SW_J, SW_M, SW_O, SW_P, SW_R, SW_S, SW_T},
         {200, 13, 0, 0, 0, 0},
         "+ABCEFHIJMOPRST:   7%,0% code      0 data          0 calls\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(summary(c.on, c.counts), c.line);
}

TEST(SummaryLine, CountsPastSixteenBits) {
    // 16-bit counters would wrap here; the wide ones keep the shares right.
    EXPECT_EQ(summary({SW_O}, {40000, 20000, 0, 10000, 0, 0}),
              "+O:              50%,25% code      0 data          0 calls\r\n");
    // The net is -5000 of 100000 lines, or -5%, which the rounding of negative shares turns into
    // -4%.
    EXPECT_EQ(summary({SW_O}, {100000, 1000, 6000, 100000, 70000, 70000}),
              "+O:             -4%,100% code  70000 data      70000 calls\r\n");
}

}  // namespace
}  // namespace tpx
