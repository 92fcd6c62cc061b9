// The recorder of rewrites: what one rewrite's obligation holds (its two
// windows, its rule and its facts), at the main loop and at read time, and
// that recording leaves the output as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "driver/obligations.h"
#include "driver/run.h"
#include "run_fixture.h"

namespace tpx::testing {
namespace {

struct Recorded {
    int code = 0;
    std::string output;
    std::vector<Obligation> obligations;
};

Recorded run_recorded(const std::string& input, std::vector<std::string> args, bool record = true) {
    ScratchFolder folder;
    write_file(folder / "IN.ASM", input);
    args.insert(args.begin(), {"{" + (folder / "IN.ASM"), "}" + (folder / "OUT.ASM"), folder.temp_word()});
    RunSetup setup;
    setup.args = args;
    std::string console;
    setup.console_capture = &console;
    ObligationRecorder recorder;
    Recorded r;
    r.code = run_program(setup, record ? &recorder : nullptr);
    r.output = read_file(folder / "OUT.ASM");
    r.obligations = recorder.obligations();
    return r;
}

std::vector<std::string> texts(const std::vector<WindowLine>& window) {
    std::vector<std::string> out;
    for (const WindowLine& w : window) out.push_back(w.label + (w.label.empty() ? "" : " ") + w.instruction);
    return out;
}

const Obligation* find_rule(const Recorded& r, const std::string& rule) {
    for (const Obligation& ob : r.obligations)
        if (ob.rule == rule) return &ob;
    return nullptr;
}

bool has_fact(const Obligation& ob, const std::string& fact) {
    return std::find(ob.facts.begin(), ob.facts.end(), fact) != ob.facts.end();
}

using Lines = std::vector<std::string>;

// MOV AX,0 becomes XOR AX,AX where the ADD sets every flag again before the
// ADC reads the carry.  At the MOV the model knows DX from the load; after
// the window CX is written before it is read, AX and DX are read.
TEST(Obligations, MainLoopRewriteKeepsItsWindowAndFacts) {
    Recorded r = run_recorded(crlf({" DSEG", "_x_ DW 0", " CSEG", "_f_: MOV DX,WORD _x_", " MOV AX,0",
                                    " MOV WORD _x_,AX", " ADD AX,WORD _x_", " ADC DX,0",
                                    " MOV CX,WORD _x_", " MOV WORD _x_,CX", " _RET"}),
                              {});
    const Obligation* ob = find_rule(r, "Strength reduction applied");
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(ob->stage, RewriteStage::MAIN_LOOP);
    EXPECT_EQ(texts(ob->before), Lines({"MOV AX,0"}));
    EXPECT_EQ(texts(ob->after), Lines({"XOR AX,AX"}));
    EXPECT_EQ(ob->first_line, 5);
    EXPECT_EQ(ob->last_line, 5);
    EXPECT_TRUE(has_fact(*ob, "DX = WORD _x_"));
    EXPECT_TRUE(has_fact(*ob, "dead CX"));
    EXPECT_FALSE(has_fact(*ob, "dead AX"));
    EXPECT_FALSE(has_fact(*ob, "dead DX"));
    EXPECT_TRUE(has_fact(*ob, "flags-unneeded CF PF AF ZF SF OF"));
}

// The flags the JC reads are needed after the window; a half known to be
// zero is a fact.
TEST(Obligations, NeededFlagsAndZeroHalves) {
    Recorded r = run_recorded(crlf({" CSEG", "_f_: MOV AX,5", " CMP AX,3", " JC L1", " MOV WORD _y_,AX",
                                    "L1: _RET"}),
                              {});
    const Obligation* ob = find_rule(r, "Size reduction applied");
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(texts(ob->before), Lines({"CMP AX,3"}));
    EXPECT_EQ(texts(ob->after), Lines({"CMP AL,3"}));
    EXPECT_TRUE(has_fact(*ob, "AH = 0"));
    EXPECT_TRUE(has_fact(*ob, "AX = 5"));
    for (const std::string& f : ob->facts) EXPECT_EQ(f.find("flags-unneeded CF"), std::string::npos) << f;
}

// The constant pair merge happens as the lines are read: no register fact
// holds there.
TEST(Obligations, ReadTimeRewriteHasNoRegisterFacts) {
    Recorded r = run_recorded(crlf({" CSEG", "_f_: PUSH BP", " MOV AH,1", " MOV AL,2",
                                    " MOV WORD _z_,AX", " POP BP", " _RET"}),
                              {});
    const Obligation* ob = find_rule(r, "Instructions combined");
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(ob->stage, RewriteStage::READ_TIME);
    EXPECT_EQ(texts(ob->before), Lines({"MOV AH,1", "MOV AL,2"}));
    EXPECT_EQ(texts(ob->after), Lines({"MOV AX,258"}));
    EXPECT_EQ(ob->first_line, 3);
    EXPECT_EQ(ob->last_line, 4);
    for (const std::string& f : ob->facts) EXPECT_EQ(f.find(" = "), std::string::npos) << f;
}

// A store postponed past a register line: the line between is in both
// windows.
TEST(Obligations, UnchangedLineBetweenIsInBothWindows) {
    Recorded r = run_recorded(crlf({" CSEG", "main_:", " MOV WORD _g_,0", " MOV AX,SS", " MOV DS,AX",
                                    " MOV WORD _h_,1", " LRET"}),
                              {"+B"});
    const Obligation* ob = find_rule(r, "Instruction postponed");
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(texts(ob->before), Lines({"MOV WORD _g_,0", "MOV AX,SS"}));
    EXPECT_EQ(texts(ob->after), Lines({"MOV AX,SS", "MOV WORD _g_,0"}));
}

// Lines after a JMP that no jump reaches are recorded with the reason that
// they are not a straight-line window; a pass over the finished code is
// recorded by its rule.
TEST(Obligations, UnreachableCodeAndPostPassesAreNotEncodable) {
    Recorded r = run_recorded(crlf({" CSEG", "_f_: MOV AX,1", " JMP L2", " JMP L1", " MOV AX,2", "L1: JMP L2",
                                    "L2: _RET"}),
                              {"+J"});
    const Obligation* dead = find_rule(r, "Dead code eliminated");
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->not_encodable, "unreachable code after a jump");
    EXPECT_EQ(texts(dead->after), Lines({}));
    for (const Obligation& ob : r.obligations) {
        if (ob.stage == RewriteStage::POST_PASS) {
            EXPECT_FALSE(ob.not_encodable.empty());
        }
    }
}

// Recording reads the look-ahead at every rewrite; the run must still
// write what it writes without it.  Every golden input, with its switches.
TEST(Obligations, RecordingLeavesEveryGoldenOutputAsItIs) {
    std::string root = TPX_GOLDEN_DIR;
    int cases = 0;
    for (const char* group : {"combine", "dataseg", "driver", "expand", "flow", "registers", "rules",
                              "source", "streams"}) {
        DIR* d = ::opendir((root + "/" + group).c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            std::string dir = root + "/" + group + "/" + name;
            if (name[0] == '.' || !file_exists(dir + "/in.asm") || file_exists(dir + "/env")) continue;
            std::vector<std::string> args;
            std::istringstream words(read_file(dir + "/args"));
            bool names_files = false;
            for (std::string w; std::getline(words, w);) {
                if (!w.empty() && w.back() == '\r') w.pop_back();
                if (w.empty()) continue;
                if (w[0] == '{' || w[0] == '}' || w[0] == 'S' || w[0] == 's') names_files = true;
                args.push_back(w);
            }
            if (names_files) continue;
            std::string input = read_file(dir + "/in.asm");
            Recorded plain = run_recorded(input, args, false);
            Recorded recorded = run_recorded(input, args, true);
            EXPECT_EQ(plain.code, recorded.code) << dir;
            EXPECT_EQ(plain.output, recorded.output) << dir;
            ++cases;
        }
        ::closedir(d);
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace tpx::testing
