// Switches and names: the option table, the environment and the command line.
//
// Sixteen one-character switches, each on or off, and four names (input,
// output, temporary directory prefix, stack clean-up list file).  TPX.1 is
// read first, then TPX, then the command line; a later setting wins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streams/setup.h"

namespace tpx {

struct Run;

void read_configuration(Run& run, const std::vector<std::string>& args);
// `word` is upper case; `as_given` is the same word in the case it was
// written, from which the T and S names are taken (file names on this
// system are case-sensitive).  Without it the names come from `word`.
char parse_switch_word(Run& run, const std::string& word, const std::string* as_given = nullptr);
// Value of an environment variable after upper-casing and blank removal;
// `as_given` receives the same value with blanks removed but its case kept.
bool environment_value(const Run& run, const char* name, std::string& value,
                       std::string* as_given = nullptr);
[[noreturn]] void report_bad_option(Run& run, const char* source, char c);

}  // namespace tpx
