// What a run is given and what it settles before it reads any code: the
// platform setup (arguments, environment, standard handles, free memory),
// the sixteen switches and the four names.
//
// The switches are read by every layer; driver/options.cpp fills them from
// TPX.1, TPX and the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tpx {

// How the run meets its platform: what main() would take from the process.
struct RunSetup {
    std::vector<std::string> args;         // words after the program name
    std::vector<std::string> environment;  // "NAME=value" entries
    bool stdin_is_terminal = false;
    long free_kilobytes = 640;             // the free-memory figure
    int input_fd = 0;                      // the standard handles
    int output_fd = 1;
    int error_fd = 2;
    std::string* console_capture = nullptr;  // tests: console text lands here
};

// Positions in the option table.  The order is that of the settings listing
// and of the summary line's switch field.
enum Switch : int {
    SW_A, SW_B, SW_C, SW_E, SW_F, SW_H, SW_I, SW_J, SW_M, SW_O, SW_P, SW_R,
    SW_S, SW_T, SW_1, SW_7, SWITCH_COUNT
};

struct OptionRow {
    char character;
    uint16_t default_value;
    const char* on_text;
    const char* off_text;
};

extern const OptionRow option_table[SWITCH_COUNT];

struct Options {
    uint16_t value[SWITCH_COUNT];
    std::string input_name = "STDIN";
    std::string output_name = "STDOUT";
    std::string temp_prefix;
    std::string cleanup_file;
    bool cleanup_file_set = false;
    Options();
};

}  // namespace tpx
