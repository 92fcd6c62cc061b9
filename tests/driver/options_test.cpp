// The switches and names: the switch words, the two environment variables
// and the command line, their order, and the reports of bad switches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "streams/stream.h"

namespace tpx {
namespace {

struct Configured {
    std::string console;
    int code = -1;  // -1: the configuration did not end the program
    std::unique_ptr<tpx::Run> run;
};

Configured configure(std::vector<std::string> args, std::vector<std::string> environment = {},
                     bool terminal = false) {
    Configured c;
    RunSetup setup;
    setup.environment = std::move(environment);
    setup.stdin_is_terminal = terminal;
    setup.console_capture = &c.console;
    // The run is made before the try block, so it is still there to inspect when reading the
    // configuration throws.
    c.run = std::make_unique<tpx::Run>(setup);
    try {
        // ProgramExit carries the exit code. Without a throw, code keeps its -1, which tells a
        // normal return from an exit with code 0.
        read_configuration(*c.run, args);
    } catch (const ProgramExit& e) {
        c.code = e.code;
    }
    return c;
}

// The switches that are on, in table order.
std::string on_switches(const tpx::Run& run) {
    std::string out;
    for (int i = 0; i < SWITCH_COUNT; ++i)
        if (run.options.value[i]) out += option_table[i].character;
    return out;
}

TEST(SwitchWord, RunsPrefixesAndBadCharacters) {
    struct Case {
        const char* word;
        char bad;
        const char* on;
    } cases[] = {
        {"+CJ-R", 0, "CIJO"},   // I and O are on by default
        {"+CX", 'X', "CIO"},    // C still applied
        {"+C+J", 0, "CIJO"},
        {"-IO+1", 0, "1"},
        {"+QZC", 'Q', "CIO"},   // the first bad character is the result
        {"-", 0, "IO"},
        {"X", 'X', "IO"},       // not a switch run: nothing applied
        {"", 0, "IO"},
    };
    for (const Case& c : cases) {
        RunSetup setup;
        // A fresh run for each word starts again from the defaults, so no switch carries over from
        // the case before.
        tpx::Run run(setup);
        EXPECT_EQ(parse_switch_word(run, c.word), c.bad) << c.word;
        EXPECT_EQ(on_switches(run), c.on) << c.word;
    }
}

// A word that begins with T or S instead of a sign carries a name: the rest of the word is stored
// whole, backslashes and dots included.
TEST(SwitchWord, TemporaryPrefixAndCleanUpList) {
    tpx::Run run{RunSetup{}};
    EXPECT_EQ(parse_switch_word(run, "TC:\\TMP\\"), 0);
    EXPECT_EQ(run.options.temp_prefix, "C:\\TMP\\");
    EXPECT_EQ(parse_switch_word(run, "SCLEAN.LST"), 0);
    EXPECT_EQ(run.options.cleanup_file, "CLEAN.LST");
    EXPECT_EQ(on_switches(run), "IO");  // neither touches the T or S switch
}

// Names are compared whole, without regard to case or blanks: "tpx = +c -j" answers for TPX, while
// TPXX does not, and TP finds nothing. An entry without an equals sign never matches, even by its
// full text.
TEST(EnvironmentValue, UpperCasedWithoutBlanks) {
    RunSetup setup;
    setup.environment = {"PATH=/bin", "TPXX=+B", "tpx = +c -j", "TPX=+R", "NOEQUALS", "TPX.1=+a"};
    tpx::Run run(setup);
    std::string value;
    ASSERT_TRUE(environment_value(run, "TPX", value));
    EXPECT_EQ(value, "+C-J");  // the first entry that matches
    ASSERT_TRUE(environment_value(run, "TPX.1", value));
    EXPECT_EQ(value, "+A");
    EXPECT_FALSE(environment_value(run, "TP", value));
    EXPECT_FALSE(environment_value(run, "NOEQUALS", value));
}

TEST(Configuration, LaterSourcesOverrideEarlierOnes) {
    Configured a = configure({}, {"TPX.1=+C", "TPX=-C"});
    EXPECT_EQ(on_switches(*a.run), "O");
    Configured b = configure({"+C"}, {"TPX.1=+C", "TPX=-C"});
    EXPECT_EQ(on_switches(*b.run), "CO");
    Configured c = configure({"-c"}, {"TPX=+CJ"});  // command-line words are upper-cased
    EXPECT_EQ(on_switches(*c.run), "JO");
    // A name in one variable and switches in the other do not displace each other.
    Configured d = configure({}, {"TPX.1=TC:\\TMP\\", "TPX=+J"});
    EXPECT_EQ(d.run->options.temp_prefix, "C:\\TMP\\");
    EXPECT_EQ(on_switches(*d.run), "JO");
    Configured e = configure({}, {"tpx = +c j"});  // a blank inside the value is removed
    EXPECT_EQ(on_switches(*e.run), "CJO");
    EXPECT_EQ(e.code, -1);
}

// The words may come in any order. A leading brace marks a file name, { for input and } for
// output, and the rest keeps its case.
TEST(Configuration, NamesAndTheSwitchesTheyImply) {
    Configured c = configure({"+R", "-7", "{PROG.asm", "}Out.Asm"});
    EXPECT_EQ(c.code, -1);
    EXPECT_EQ(c.run->options.input_name, "PROG.asm");
    EXPECT_EQ(c.run->options.output_name, "Out.Asm");
    EXPECT_EQ(on_switches(*c.run), "OR");  // I goes off with 7
    Configured seven = configure({"+7"});
    EXPECT_EQ(on_switches(*seven.run), "IO7");
    Configured o = configure({"-O"});
    EXPECT_EQ(on_switches(*o.run), "O");  // O is on after reading, whatever was said
}

TEST(Configuration, TheBannerComesFirst) {
    Configured c = configure({"+C"});
    EXPECT_EQ(c.console, "TPX Optimizer   V3.06d\r\n");
    EXPECT_EQ(c.run->options.input_name, "STDIN");
    EXPECT_EQ(c.run->options.output_name, "STDOUT");
}

// The unknown Q ends the program with 255, yet the C behind it in the same word has been applied,
// so the listing shows +C. O stands alone at the top, then come the switches that are on, then
// those that are off, each group in table order.
TEST(BadOption, ReportThenListing) {
    Configured c = configure({"+QC"});
    EXPECT_EQ(c.code, 255);
    EXPECT_EQ(c.console,
              "TPX Optimizer   V3.06d\r\n"
              "\r\n*** Command line argument contains bad option: Q ***\a\r\n"
              "\r\nCurrent default settings are:\r\n\r\n"
              "  +O   OPTIMIZE! - the code will be modified\r\n"
              "\r\n"
              "  +C   Add COMMENTS where optimizations are made\r\n"
              "\r\n"
              "  -A   Do NOT allocate maximum buffers (preserve COMMAND.COM)\r\n"
              "  -B   Do NOT optimize for the big (large) memory model\r\n"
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
              "  -7   Do NOT replace floating-point library CALLs\r\n");
}

// When several sources are bad, the first one read is reported: TPX.1 before TPX before the
// command line. The last case shows that a command-line word is upper-cased before it is reported.
TEST(BadOption, SourcesAreReportedInTheirOrder) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* report;
    } cases[] = {
        {{"+Y"}, {"TPX.1=+W", "TPX=+X"}, "\r\n*** TPX.1 environment string contains bad option: W ***\a\r\n"},
        {{"+Y"}, {"TPX=+X"}, "\r\n*** TPX environment string contains bad option: X ***\a\r\n"},
        {{"+Y"}, {}, "\r\n*** Command line argument contains bad option: Y ***\a\r\n"},
        {{"x"}, {}, "\r\n*** Command line argument contains bad option: X ***\a\r\n"},
    };
    for (const Case& c : cases) {
        Configured r = configure(c.args, c.environment);
        EXPECT_EQ(r.code, 255);
        // The report must follow the banner directly. sizeof counts the terminating zero of the
        // literal, hence the minus 1.
        EXPECT_EQ(r.console.find(c.report), sizeof "TPX Optimizer   V3.06d\r\n" - 1) << c.report;
        size_t after = r.console.find(c.report) + std::strlen(c.report);
        EXPECT_EQ(r.console.find("contains bad option", after), std::string::npos);  // one only
    }
}

TEST(BadOption, TheListingShowsWhatWasReadBeforeTheStop) {
    // The command line stops at its first bad word; the environment was
    // applied in full, even after a bad character of its own.
    Configured c = configure({"+J", "+Q", "+C"}, {"TPX.1=+BZ", "TPX=+H"});
    // Z in TPX.1 is the error reported, though Q on the command line is bad too. B, H and J were
    // read before the stop; C comes after the word with Q and stays off.
    EXPECT_EQ(c.code, 255);
    EXPECT_NE(c.console.find("TPX.1 environment string contains bad option: Z"), std::string::npos);
    EXPECT_NE(c.console.find("  +B   "), std::string::npos);
    EXPECT_NE(c.console.find("  +H   "), std::string::npos);
    EXPECT_NE(c.console.find("  +J   "), std::string::npos);
    EXPECT_NE(c.console.find("  -C   "), std::string::npos);
    EXPECT_NE(c.console.find("  +O   "), std::string::npos);
}

// With a terminal as input and no input name there is nothing to optimise, so the settings are
// listed and the program ends with code 0. The listing shows -O as it was given: O is forced on
// only when reading goes on to its normal end.
TEST(Listing, ATerminalInputShowsTheSettingsAndEndsWell) {
    Configured c = configure({"-O", "+CJ"}, {}, true);
    EXPECT_EQ(c.code, 0);
    std::string head = "TPX Optimizer   V3.06d\r\n\r\nCurrent default settings are:\r\n\r\n"
                       "  -O   Do NOT optimize - code will NOT be modified\r\n\r\n"
                       "  +C   Add COMMENTS where optimizations are made\r\n"
                       "  +J   Collapse JMP chains (Remove JMPs to JMPs)\r\n\r\n"
                       "  -A   Do NOT allocate maximum buffers (preserve COMMAND.COM)\r\n";
    EXPECT_EQ(c.console.substr(0, head.size()), head);
    // A named input file takes the place of the terminal, so reading ends normally and the code
    // stays -1.
    Configured named = configure({"{X.ASM"}, {}, true);
    EXPECT_EQ(named.code, -1);
}


// File names keep the case they were written in: this system's file names
// are case-sensitive, while the switch characters are read in either case.
TEST(SwitchWord, NamesKeepTheirCase) {
    std::string console;
    RunSetup setup;
    setup.console_capture = &console;
    setup.environment = {"tpx.1=t/tmp/Work dir/"};
    {
        tpx::Run run(setup);
        read_configuration(run, {"+c", "sclean.lst"});
        EXPECT_EQ(run.options.temp_prefix, "/tmp/Workdir/");  // blanks removed, case kept
        // The lower-case s is recognised as the clean-up word, but the name behind it is not
        // upper-cased.
        EXPECT_EQ(run.options.cleanup_file, "clean.lst");
        EXPECT_TRUE(run.on(SW_C));
    }
    // The environment is emptied so that the second prefix can come only from the command-line
    // word.
    setup.environment.clear();
    {
        tpx::Run run(setup);
        read_configuration(run, {"t/var/Tmp/"});
        EXPECT_EQ(run.options.temp_prefix, "/var/Tmp/");
    }
}

}  // namespace
}  // namespace tpx
