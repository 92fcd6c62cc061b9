// The summary line: switches in force, code removed and improved, data
// saved, calls expanded.  The percentages are computed from the wide
// counters with the rounding of q = (p*100 + t/2) / t.
#include "driver/summary.h"

#include <cstdlib>

#include "driver/run.h"

namespace tpx {

int64_t percentage(int64_t p, int64_t t) {
    if (t == 0) return 0;
    int64_t half = t >> 1;  // arithmetic shift
    int64_t q = (p * 100 + half) / t;
    return q < 0 ? -q : q;
}

namespace {

void pad_to(std::string& out, size_t width, const std::string& field) {
    if (field.size() < width) out.append(width - field.size(), ' ');
    out += field;
}

}  // namespace

std::string summary_line(const Run& run) {
    std::string out = "+";
    for (int i = 0; i < SWITCH_COUNT; ++i)
        if (run.options.value[i]) out += option_table[i].character;
    out += ':';
    size_t w = out.size();

    int64_t n = run.lines_removed - run.lines_added;
    std::string code;
    if (n < 0) code += '-';
    code += std::to_string(percentage(n, run.lines_read));
    code += "%,";
    code += std::to_string(percentage(run.lines_improved, run.lines_read));
    code += '%';
    if (w + code.size() < 24) out.append(24 - w - code.size(), ' ');
    out += code;
    out += " code";

    std::string data;
    if (run.data_saved < 0) data += '-';
    data += std::to_string(std::llabs(run.data_saved));
    pad_to(out, 7, data);
    out += " data";

    pad_to(out, 11, std::to_string(run.calls_saved));
    out += " calls\r\n";
    return out;
}

void print_summary(Run& run) { console_text(run, summary_line(run).c_str()); }

}  // namespace tpx
