// The closing summary line.
#pragma once

#include <cstdint>
#include <string>

namespace tpx {

struct Run;

// Rounded percentage of p in t, as a non-negative number.
int64_t percentage(int64_t p, int64_t t);
std::string summary_line(const Run& run);
void print_summary(Run& run);

}  // namespace tpx
