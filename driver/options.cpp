// Reading the switches: TPX.1, then TPX, then the command line.
#include "driver/options.h"

#include <cstring>

#include "driver/run.h"
#include "source/text.h"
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

constexpr bool table_in_order() {
    const char order[] = "ABCEFHIJMOPRST17";
    for (int i = 0; i < SWITCH_COUNT; ++i)
        if (option_table[i].character != order[i]) return false;
    return true;
}
static_assert(table_in_order(), "the option table's order is the listing order");

int find_switch(char c) {
    for (int i = 0; i < SWITCH_COUNT; ++i)
        if (option_table[i].character == c) return i;
    return -1;
}

void upper_case(std::string& word) {
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void print_row(Run& run, int i) {
    const OptionRow& row = option_table[i];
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

char parse_switch_word(Run& run, const std::string& word, const std::string* as_given) {
    const std::string& names = (as_given && as_given->size() == word.size()) ? *as_given : word;
    if (word.empty()) return 0;
    char first = word[0];
    if (first == '+' || first == '-') {
        uint16_t sense = 1;
        char bad = 0;
        for (char c : word) {
            if (c == '+') {
                sense = 1;
            } else if (c == '-') {
                sense = 0;
            } else {
                int i = find_switch(c);
                if (i >= 0)
                    run.options.value[i] = sense;
                else if (!bad)
                    bad = c;
            }
        }
        return bad;
    }
    if (first == 'T') {
        run.options.temp_prefix = names.substr(1);
        return 0;
    }
    if (first == 'S') {
        run.options.cleanup_file = names.substr(1);
        run.options.cleanup_file_set = true;
        return 0;
    }
    return first;
}

bool environment_value(const Run& run, const char* name, std::string& value,
                       std::string* as_given) {
    for (const std::string& entry : run.setup.environment) {
        std::string copy, kept;
        for (char c : entry) {
            if (c == ' ') continue;
            kept += c;
            copy += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        size_t eq = copy.find('=');
        if (eq == std::string::npos) continue;
        if (copy.compare(0, eq, name) == 0 && std::strlen(name) == eq) {
            value = copy.substr(eq + 1);
            if (as_given) *as_given = kept.substr(eq + 1);
            return true;
        }
    }
    return false;
}

void show_settings_and_exit(Run& run, int code) {
    console_text(run, "\r\nCurrent default settings are:\r\n\r\n");
    print_row(run, SW_O);
    console_text(run, "\r\n");
    bool any_on = false;
    for (int i = 0; i < SWITCH_COUNT; ++i) {
        if (i == SW_O || !run.options.value[i]) continue;
        print_row(run, i);
        any_on = true;
    }
    if (any_on) console_text(run, "\r\n");
    for (int i = 0; i < SWITCH_COUNT; ++i) {
        if (i == SW_O || run.options.value[i]) continue;
        print_row(run, i);
    }
    end_program(run, code);
}

void report_bad_option(Run& run, const char* source, char c) {
    std::string text = "\r\n*** ";
    text += source;
    text += " contains bad option: ";
    text += c;
    text += " ***\a\r\n";
    console_text(run, text.c_str());
    show_settings_and_exit(run, 255);
}

void read_configuration(Run& run, const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    for (std::string& w : words) {
        if (!w.empty() && w[0] == '{')
            run.options.input_name = w.substr(1);
        else if (!w.empty() && w[0] == '}')
            run.options.output_name = w.substr(1);
        else
            upper_case(w);
    }
    console_text(run, "TPX Optimizer   V3.06d\r\n");
    std::string value, as_given;
    char bad_tpx1 = 0, bad_tpx = 0, bad_line = 0;
    if (environment_value(run, "TPX.1", value, &as_given))
        bad_tpx1 = parse_switch_word(run, value, &as_given);
    if (environment_value(run, "TPX", value, &as_given))
        bad_tpx = parse_switch_word(run, value, &as_given);
    // The system version check is always satisfied here.
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (!w.empty() && (w[0] == '{' || w[0] == '}')) continue;
        bad_line = parse_switch_word(run, w, &args[i]);
        if (bad_line) break;
    }
    if (!run.on(SW_7)) run.options.value[SW_I] = 0;
    if (bad_tpx1) report_bad_option(run, "TPX.1 environment string", bad_tpx1);
    if (bad_tpx) report_bad_option(run, "TPX environment string", bad_tpx);
    if (bad_line) report_bad_option(run, "Command line argument", bad_line);
    if (run.options.input_name == "STDIN" && run.setup.stdin_is_terminal)
        show_settings_and_exit(run, 0);
    run.options.value[SW_O] = 1;
}

}  // namespace tpx
