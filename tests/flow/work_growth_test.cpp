// The work a run does grows with its input, not faster: on shapes that once
// made it quadratic (code without function entries, a file of labels, one
// large function with many labels and jumps) the lines that the loop-head
// looks and the look-ahead tests read, and the label entries held, are
// counted for an input and for one four times its size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/driver.h"
#include "driver/run.h"
#include "registers/labels.h"

namespace tpx {
namespace {

struct Work {
    int64_t look_lines = 0;
    int64_t walk_lines = 0;
    size_t labels_held = 0;
};

Work run_counting(const std::string& input) {
    char name[] = "/tmp/tpx-work-XXXXXX";
    int in = ::mkstemp(name);
    ::unlink(name);
    if (in < 0 || ::write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        std::abort();
    ::lseek(in, 0, SEEK_SET);
    char out_name[] = "/tmp/tpx-work-out-XXXXXX";
    int out = ::mkstemp(out_name);
    ::unlink(out_name);
    std::string console;
    RunSetup setup;
    setup.input_fd = in;
    setup.output_fd = out;
    setup.console_capture = &console;
    Work w;
    {
        Run run(setup);
        try {
            start_up(run);
            main_loop(run);
            w.labels_held = run.registers.label_index.size();
            end_sequence(run);
        } catch (const ProgramExit&) {
        }
        w.look_lines = run.flow.look.lines;
        w.walk_lines = run.registers.walk_lines;
    }
    ::close(in);
    ::close(out);
    return w;
}

// Functions without a PUSH BP entry: one look would run on to the end.
std::string frameless(int functions) {
    std::string s = " CSEG\r\n";
    for (int i = 0; i < functions; ++i) {
        std::string n = std::to_string(i);
        s += "f" + n + "_: MOV AX,WORD _a_\r\n CMP AX," + n + "\r\n JZ L" + n + "_\r\n";
        s += " MOV WORD _b_,AX\r\nL" + n + "_: MOV CX,WORD _c_\r\n ADD CX,AX\r\n";
        s += " MOV WORD _d_,CX\r\n RET\r\n";
    }
    return s;
}

std::string labels_only(int labels) {
    std::string s = " CSEG\r\n";
    for (int i = 0; i < labels; ++i) s += "L" + std::to_string(i) + "_:\r\n";
    return s;
}

// One function with a label and a forward jump every few lines.
std::string one_large_function(int blocks) {
    std::string s = " CSEG\r\nf_: PUSH BP\r\n MOV BP,SP\r\n";
    for (int i = 0; i < blocks; ++i) {
        std::string n = std::to_string(i);
        s += " MOV AX,WORD _a_\r\n ADD AX," + n + "\r\n CMP AX,5\r\n JZ L" + n + "_\r\n";
        s += " MOV WORD _b_,AX\r\nL" + n + "_:\r\n";
    }
    return s + " POP BP\r\n RET\r\n";
}

// Four times the input may cost a little more than four times the work
// (walks that end at the end of the input are shorter in the small one);
// work that grows with the square of the input would be sixteen times.
// A file of labels alone reads nothing ahead: there what counts is that the
// label table stays bounded.
void expect_linear(const char* shape, const Work& small, const Work& large,
                   bool reads_ahead = true) {
    SCOPED_TRACE(shape);
    if (reads_ahead) {
        EXPECT_GT(small.look_lines + small.walk_lines, 0);
    }
    EXPECT_LE(large.look_lines, 9 * small.look_lines / 2 + 1000);
    EXPECT_LE(large.walk_lines, 9 * small.walk_lines / 2 + 1000);
    EXPECT_LE(large.labels_held, DEFINED_LABELS_KEPT + 16);
}

TEST(WorkGrowth, CodeWithoutFunctionEntries) {
    expect_linear("frameless", run_counting(frameless(3000)), run_counting(frameless(12000)));
}

TEST(WorkGrowth, AFileOfLabels) {
    expect_linear("labels", run_counting(labels_only(20000)), run_counting(labels_only(80000)),
                  false);
}

TEST(WorkGrowth, OneLargeFunction) {
    expect_linear("one function", run_counting(one_large_function(3000)),
                  run_counting(one_large_function(12000)));
}

}  // namespace
}  // namespace tpx
