// Whole runs in this process: buffer sizing, the heap, missing input, the
// settings listing for a terminal, and many independent runs one after
// another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/run.h"
#include "driver/run_fixture.h"
#include "streams/stream.h"

namespace tpx {
namespace {

using testing::crlf;
using testing::RunRequest;
using testing::RunResult;
using testing::ScratchFolder;

const char banner[] = "TPX Optimizer   V3.06d\r\n";

// The listing with the default switches (O on, all others off).
const char default_listing[] =
    "\r\nCurrent default settings are:\r\n\r\n"
    "  +O   OPTIMIZE! - the code will be modified\r\n"
    "\r\n"
    "  -A   Do NOT allocate maximum buffers (preserve COMMAND.COM)\r\n"
    "  -B   Do NOT optimize for the big (large) memory model\r\n"
    "  -C   Do NOT add optimization comments to the output\r\n"
    "  -E   Do NOT expand (non-f.p.) library function calls\r\n"
    "  -F   Do NOT fold duplicate constants in dseg\r\n"
    "  -H   Do NOT add CALL _HELP_ at function entrance\r\n"
    "  -I   Do NOT initialize the 8087/80287 with FINIT\r\n"
    "  -J   Do NOT collapse JMP chains (JMPs to JMPs)\r\n"
    "  -M   Do NOT replace CALL _MOVE/_LMOVE by REP MOVS\r\n"
    "  -P   Do NOT assume that pointers never point to themselves\r\n"
    "  -R   Do NOT remove redundant code (TPX runs faster)\r\n"
    "  -S   Do NOT clean stack at function return\r\n"
    "  -T   Do NOT optimize for time (optimize for space)\r\n"
    "  -1   Do NOT use 80188/186 instructions - only 8088/8086\r\n"
    "  -7   Do NOT replace floating-point library CALLs\r\n";

const char default_summary[] = "+O:                0%,0% code      0 data          0 calls\r\n";

// A small program that no rule changes: directives, labels, hand-written
// code and the frame of a function.
const std::vector<std::string> plain_program = {
    " DSEG", "_n_ DW 5", " CSEG", " PUBLIC main_", "main_:", " PUSH BP", " MOV BP,SP",
    " mov ax,word [bp+4]", " EVEN", " POP BP", " RET"};
const std::vector<std::string> plain_output = {
    " DSEG", "_n_ DW 5", " CSEG", "_CALL EQU CALL", "_RET EQU RET", " PUBLIC main_", "main_:",
    " PUSH BP", " MOV BP,SP", " mov ax,word [bp+4]", " EVEN", " POP BP", " _RET"};

class Runs : public ::testing::Test {
protected:
    RunResult go(RunRequest request) {
        request.args.push_back(folder.temp_word());
        return run_in_process(folder, request);
    }
    ScratchFolder folder;
};

TEST(BufferSizing, KilobytesLeftForTheFreeMemory) {
    struct Case {
        long kilobytes;
        bool allocate_maximum;
        long k;
    } cases[] = {
        {0, false, -1}, {8, false, -1}, {9, false, 2},   {9, true, 2},
        {27, false, 20}, {28, false, 1}, {28, true, 21}, {400, false, 373},
        {400, true, 393}, {640, false, 613},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buffer_kilobytes(c.kilobytes * 64, c.allocate_maximum), c.k) << c.kilobytes;
    EXPECT_EQ(buffer_kilobytes(9 * 64 - 1, false), -1);  // a paragraph short of 9 KB
}

TEST(BufferSizing, StreamsTakeHalvesAndOneKilobyte) {
    struct Case {
        long kilobytes;
        uint16_t large;
    } cases[] = {{9, 1024}, {20, 6 * 1024}, {400, 63 * 1024}};
    for (const Case& c : cases) {
        RunSetup setup;
        setup.free_kilobytes = c.kilobytes;
        tpx::Run run(setup);
        start_up(run);
        EXPECT_EQ(run.stream(INPUT_STREAM).size, c.large) << c.kilobytes;
        EXPECT_EQ(run.stream(CODE_STREAM).size, c.large) << c.kilobytes;
        for (StreamId id : {HEADER_STREAM, WORK_STREAM, DATA_STREAM})
            EXPECT_EQ(run.stream(id).size, 1024) << c.kilobytes;
        EXPECT_EQ(run.stream(CODE_STREAM).name, "$TPXTMP$.001");
        EXPECT_EQ(run.stream(DATA_STREAM).name, "$TPXTMP$.004");
    }
}

TEST_F(Runs, TooLittleMemoryStopsAfterTheSwitches) {
    RunResult r = go(RunRequest(crlf(plain_program)).memory(8));
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.console, std::string(banner) + "\r\nInsufficient DOS memory!\r\n\a");
    EXPECT_EQ(r.output, "");
    // A bad switch is reported first.
    RunResult bad = go(RunRequest("", {"+Q"}).memory(8));
    EXPECT_EQ(bad.code, 255);
    EXPECT_EQ(bad.console.find("Insufficient"), std::string::npos);
    EXPECT_NE(bad.console.find("contains bad option: Q"), std::string::npos);
}

TEST_F(Runs, NineKilobytesAreEnoughForAnyInput) {
    // One-kilobyte buffers for everything: every stream spills.
    std::vector<std::string> in = {" DSEG"}, out = {" DSEG"};
    for (int i = 0; i < 400; ++i) in.push_back("_d" + std::to_string(i) + "_ DW " + std::to_string(i));
    out.insert(out.end(), in.begin() + 1, in.end());
    in.push_back(" CSEG");
    out.insert(out.end(), {" CSEG", "_CALL EQU CALL", "_RET EQU RET"});
    for (int i = 0; i < 200; ++i) {
        in.push_back(" PUBLIC f" + std::to_string(i) + "_");
        out.push_back(in.back());
    }
    std::vector<std::string> code;
    for (int i = 0; i < 600; ++i) {
        code.push_back("f" + std::to_string(i) + "_:");
        code.push_back(" mov ax," + std::to_string(i));
        code.push_back(" DB " + std::string(static_cast<size_t>(i % 50 + 1), '7'));
    }
    in.insert(in.end(), code.begin(), code.end());
    out.insert(out.end(), code.begin(), code.end());
    for (long kilobytes : {9L, 640L}) {
        RunResult r = go(RunRequest(crlf(in)).memory(kilobytes));
        EXPECT_EQ(r.code, 0) << kilobytes;
        EXPECT_EQ(r.output, crlf(out)) << kilobytes;
        EXPECT_EQ(r.console, std::string(banner) + default_summary) << kilobytes;
    }
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(Runs, MissingInputIsReportedWithItsNumber) {
    std::string name = folder / "nosuch.asm";
    RunResult r = go(RunRequest("", {"{" + name}));
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.console, std::string(banner) + "\r\n*** Error opening input file: " + name +
                             " Error #2 (File not found) ***\r\n\a");
    EXPECT_EQ(r.output, "");
}

TEST_F(Runs, ATerminalWithoutInputNameShowsTheSettings) {
    RunResult r = go(RunRequest(crlf(plain_program)).terminal());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.console, std::string(banner) + default_listing);
    EXPECT_EQ(r.output, "");
    // The listing comes before O is forced on, and shows the switches read.
    RunResult o = go(RunRequest("", {"-O", "+CJ"}).terminal());
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.console.find("\r\n\r\n  -O   Do NOT optimize - code will NOT be modified\r\n\r\n"
                             "  +C   Add COMMENTS where optimizations are made\r\n"
                             "  +J   Collapse JMP chains (Remove JMPs to JMPs)\r\n\r\n"
                             "  -A   "),
              std::string::npos);
    // With an input name the terminal does not matter.
    testing::write_file(folder / "prog.asm", crlf(plain_program));
    RunResult named = go(RunRequest("", {"{" + folder / "prog.asm"}).terminal());
    EXPECT_EQ(named.code, 0);
    EXPECT_EQ(named.output, crlf(plain_output));
}

TEST_F(Runs, ManyRunsInOneProcessAreIndependent) {
    RunResult first = go(RunRequest(crlf(plain_program)));
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.output, crlf(plain_output));
    EXPECT_EQ(first.console, std::string(banner) + default_summary);
    for (int i = 0; i < 40; ++i) {
        // Runs with other switches, a failing one and a large-model one in
        // between must leave nothing behind for the next.
        switch (i % 4) {
        case 0: go(RunRequest(crlf(plain_program), {"+CHJ7"})); break;
        case 1: go(RunRequest(crlf(plain_program), {"+B"})); break;  // stops at RET
        case 2: go(RunRequest(" CSEG\r\n LRET\r\n", {"+B"})); break;
        case 3: go(RunRequest("", {"{" + folder / "nosuch"})); break;
        }
        RunResult again = go(RunRequest(crlf(plain_program)));
        ASSERT_EQ(again.code, first.code) << i;
        ASSERT_EQ(again.output, first.output) << i;
        ASSERT_EQ(again.console, first.console) << i;
    }
}

TEST_F(Runs, TheWrongModelEndsTheRunWithoutOutput) {
    RunResult r = go(RunRequest(crlf(plain_program), {"+B"}));
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.output, "");
    std::string message = "\r\n*** Wrong option: +B, Input is SMALL case ***\a\r\n";
    EXPECT_EQ(r.console.substr(0, sizeof banner - 1 + message.size()), banner + message);
}

// A released block is handed out again to the next allocation of its size,
// so a run whose window of lines moves on reuses the same memory.
TEST(Heap, ReleasedBlocksAreReused) {
    RunSetup setup;
    tpx::Run run(setup);
    void* first = allocate(run, 150);
    void* other = allocate(run, 150);
    EXPECT_NE(first, other);
    release(run, first);
    EXPECT_EQ(allocate(run, 145), first);  // the same size class
    EXPECT_EQ(run.heap.live_blocks, 2u);
    char* large = static_cast<char*>(allocate(run, 5000));
    large[4999] = 'x';  // the whole size is usable
    release(run, large);
    EXPECT_EQ(run.heap.live_blocks, 2u);
}

TEST(Heap, ReleasingWhatWasNeverAllocatedStops) {
    std::string console;
    RunSetup setup;
    setup.console_capture = &console;
    tpx::Run run(setup);
    void* block = allocate(run, 16);
    void* large = allocate(run, 100000);  // too large for any size class
    void* held = allocate(run, 40);
    release(run, block);
    release(run, large);
    int local = 0;
    // A stranger, a second release (of a pooled and of a large block), and a
    // pointer into a block that is no block's start.
    for (void* bad : {static_cast<void*>(&local), block, large,
                      static_cast<void*>(static_cast<char*>(held) + 16)}) {
        console.clear();
        try {
            release(run, bad);
            ADD_FAILURE() << "released";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 255);
        }
        EXPECT_EQ(console, "\r\nAttempt to free unallocated memory!\r\n\a");
    }
}


// Operands longer than any 16-bit count are written out whole, on a line
// without an opcode entry and on an instruction line alike.
TEST_F(Runs, OperandsOfAnyLengthPassWhole) {
    std::string name(70000, 'A');
    RunResult r = go(RunRequest(" CSEG\r\nf_: PUSH BP\r\n DB " + name + "\r\n MOV AX,WORD _" +
                                name + "\r\n POP BP\r\n RET\r\n"));
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("\r\n DB " + name + "\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("\r\n MOV AX,WORD _" + name + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tpx
