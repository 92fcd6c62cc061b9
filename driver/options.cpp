// Reading the switches: TPX.1, then TPX, then the command line.
#include "driver/options.h"

#include <cstring>

#include "driver/run.h"
#include "source/text.h"
#include "streams/stream.h"

namespace tpx {

namespace {

// The returned index also addresses options.value, so the option table and the value array must
// keep the same order; -1 means no such switch.
int find_switch(char c) {
    for (int i = 0; i < SWITCH_COUNT; ++i)
        if (option_table[i].character == c) return i;
    return -1;
}

// Changes only ASCII letters and keeps the length, which parse_switch_word needs to pair a word
// with its as-given form.
void upper_case(std::string& word) {
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}


}  // namespace

// Returns 0 when the word was accepted, otherwise the offending character for report_bad_option.
char parse_switch_word(Run& run, const std::string& word, const std::string* as_given) {
    const std::string& names = (as_given && as_given->size() == word.size()) ? *as_given : word;
    if (word.empty()) return 0;
    char first = word[0];
    if (first == '+' || first == '-') {
        // A sign holds until the next one: in +xy-z, x and y get 1 and z gets 0.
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
        // Only the first unknown character is returned; known switches after it have still been
        // set.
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
    // The first entry with a matching name wins.
    for (const std::string& entry : run.setup.environment) {
        std::string copy, kept;
        for (char c : entry) {
            if (c == ' ') continue;
            kept += c;
            copy += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        // Both copies dropped the same blanks, so one position splits both: "tpx = +j" becomes
        // "TPX=+J" and "tpx=+j", with eq 3.
        size_t eq = copy.find('=');
        if (eq == std::string::npos) continue;
        // The whole name must match, so asking for TPX does not pick up a TPX.1 entry.
        if (copy.compare(0, eq, name) == 0 && std::strlen(name) == eq) {
            value = copy.substr(eq + 1);
            if (as_given) *as_given = kept.substr(eq + 1);
            return true;
        }
    }
    return false;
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
    // Errors are held until every source has been read; since reporting one does not return, TPX.1
    // comes before TPX, and TPX before the command line.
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
        // Words after the first bad one are not applied.
        if (bad_line) break;
    }
    // Has to follow all three sources, because a later one may still change switch 7.
    if (!run.on(SW_7)) run.options.value[SW_I] = 0;
    if (bad_tpx1) report_bad_option(run, "TPX.1 environment string", bad_tpx1);
    if (bad_tpx) report_bad_option(run, "TPX environment string", bad_tpx);
    if (bad_line) report_bad_option(run, "Command line argument", bad_line);
    if (run.options.input_name == "STDIN" && run.setup.stdin_is_terminal)
        show_settings_and_exit(run, 0);
    // Set last, so no source can turn this switch off.
    run.options.value[SW_O] = 1;
}

}  // namespace tpx
