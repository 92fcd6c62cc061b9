// The option table (each switch's character, default and the two texts of
// the settings listing, in the order of the Switch positions) and the
// settings listing itself.
#include "streams/setup.h"

#include <string>

#include "streams/stream.h"

namespace tpx {

// clang-format off
constexpr OptionRow option_table[SWITCH_COUNT] = {
    {'A', 0, "ALLOCATE maximum buffers (may overlay COMMAND.COM)",  "Do NOT allocate maximum buffers (preserve COMMAND.COM)"},
    {'B', 0, "Optimize code for the BIG (large) memory model",      "Do NOT optimize for the big (large) memory model"},
    {'C', 0, "Add COMMENTS where optimizations are made",           "Do NOT add optimization comments to the output"},
    {'E', 0, "EXPAND non-f.p. library function calls in-line",      "Do NOT expand (non-f.p.) library function calls"},
    {'F', 0, "FOLD duplicate constants in data segment",            "Do NOT fold duplicate constants in dseg"},
    {'H', 0, "Add CALL _HELP_ at entrance of every function",       "Do NOT add CALL _HELP_ at function entrance"},
    {'I', 1, "INITIALIZE the 8087/80287 with FINIT at main()",      "Do NOT initialize the 8087/80287 with FINIT"},
    {'J', 0, "Collapse JMP chains (Remove JMPs to JMPs)",           "Do NOT collapse JMP chains (JMPs to JMPs)"},
    {'M', 0, "Replace CALL _MOVE/_LMOVE by inline REP MOVS",        "Do NOT replace CALL _MOVE/_LMOVE by REP MOVS"},
    {'O', 1, "OPTIMIZE! - the code will be modified",               "Do NOT optimize - code will NOT be modified"},
    {'P', 0, "Assume that POINTERS never point to themselves",      "Do NOT assume that pointers never point to themselves"},
    {'R', 0, "Remove REDUNDANT code (TPX runs very slowly!)",       "Do NOT remove redundant code (TPX runs faster)"},
    {'S', 0, "Clean STACK before function return",                  "Do NOT clean stack at function return"},
    {'T', 0, "Optimize for TIME (as opposed to space)",             "Do NOT optimize for time (optimize for space)"},
    {'1', 0, "Replace with 80188/186 instructions where possible",  "Do NOT use 80188/186 instructions - only 8088/8086"},
    {'7', 0, "Replace f.p. CALLs by in-line 8087/80287 code",       "Do NOT replace floating-point library CALLs"},
};
// clang-format on

namespace {

// Walks the table at compile time against the expected letters. The Switch values index the same
// rows, so SW_O, position 9, must find the row 'O'; a row out of place would pair a switch with
// another one's default and texts.
constexpr bool table_in_order() {
    const char order[] = "ABCEFHIJMOPRST17";
    for (int i = 0; i < SWITCH_COUNT; ++i)
        if (option_table[i].character != order[i]) return false;
    return true;
}
// A reordered table stops the build here, before any lookup can use it.
static_assert(table_in_order(), "the option table's order is the listing order");

// Builds one listing line from the run's present value, not the table's default. With SW_I on, it
// starts with two spaces, "+I" and three more spaces, then the row's on text.
void print_row(StreamSet& run, int i) {
    const OptionRow& row = option_table[i];
    // Any nonzero value counts as on.
    bool on = run.options.value[i] != 0;
    std::string text = "  ";
    text += on ? '+' : '-';
    text += row.character;
    text += "   ";
    text += on ? row.on_text : row.off_text;
    text += "\r\n";
    console_text(run, text.c_str());
}

}  // namespace

Options::Options() {
    for (int i = 0; i < SWITCH_COUNT; ++i) value[i] = option_table[i].default_value;
}

// Lists O first, then the switches that are on, then those that are off. With untouched defaults
// that is O, then I, then the other fourteen. It does not return to its caller: end_program throws
// ProgramExit with the code.
void show_settings_and_exit(StreamSet& run, int code) {
    console_text(run, "\r\nCurrent default settings are:\r\n\r\n");
    print_row(run, SW_O);
    console_text(run, "\r\n");
    bool any_on = false;
    for (int i = 0; i < SWITCH_COUNT; ++i) {
        // O has already been printed at the top, so both loops pass over it.
        if (i == SW_O || !run.options.value[i]) continue;
        print_row(run, i);
        any_on = true;
    }
    // The blank line separates the two groups; with no switch on besides O it is left out, since
    // the one after O already stands there.
    if (any_on) console_text(run, "\r\n");
    for (int i = 0; i < SWITCH_COUNT; ++i) {
        if (i == SW_O || run.options.value[i]) continue;
        print_row(run, i);
    }
    end_program(run, code);
}

}  // namespace tpx
