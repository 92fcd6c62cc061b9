// tpx-stages: where the time of a run goes, stage by stage.
//
//   tpx-stages [--repeat N] INPUT [SWITCHES ...]
//
// Links the optimizer's library and times four runs over INPUT, each in a
// run object of its own and each the best of N repeats (default 3), in the
// processor time of the process (user and system), which a machine busy
// with other work changes far less than the time on the clock:
//
//   A  reading: the input stream's lines, one after another, and nothing more
//   B  A, and each code line made into its record (the reading level of the
//      input pipeline, which also routes the data and PUBLIC lines to their
//      streams); the read-time rewrites are not connected
//   C  B, and each record written to the code stream, then the output file
//      composed from the data, header and code streams (default switches)
//   D  the whole program, one run per switch word given ("-" for the default
//      switches), as tpx itself makes it, output to a file
//
// and prints the stages by difference: read = A, parse = B - A, write = C - B,
// and for each switch word rules = D - C (everything a run does beyond moving
// its lines through: the rule families, the read-time rewrites, the passes
// over the finished streams, the summary).  Each line of output is
//
//   read|parse|write SECONDS
//   rules|total SECONDS SWITCHES
//
// The tpx binary is not involved: the stages are the same library code, and
// a benchmark build gives both (bench/run_bench.sh).  Temporary files and the
// output go to the current folder; the output is removed at the end.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/output.h"
#include "driver/run.h"
#include "source/editing.h"
#include "source/model.h"
#include "source/pipeline.h"
#include "streams/stream.h"

namespace {

constexpr const char* OUTPUT_NAME = "tpx-stages.out";

double processor_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best of `repeat` timings of `body`.
double best_of(int repeat, const std::function<void()>& body) {
    double best = 0;
    for (int i = 0; i < repeat; ++i) {
        double start = processor_seconds();
        body();
        double t = processor_seconds() - start;
        if (i == 0 || t < best) best = t;
    }
    return best;
}

// The setup of a run of INPUT into the output file, console text kept away
// from the terminal and the user's switch variables left out.
tpx::RunSetup make_setup(const std::string& input, const std::string& switches,
                         std::string& console) {
    tpx::RunSetup setup;
    setup.args = {"{" + input, std::string("}") + OUTPUT_NAME};
    if (!switches.empty()) setup.args.push_back(switches);
    setup.console_capture = &console;
    return setup;
}

// A run stopped by the program's own exit (a fatal error) is no measurement.
void check_exit(int code, const std::string& console, const char* what) {
    if (code == 0 || code == 255) return;
    std::fprintf(stderr, "tpx-stages: %s ended with %d:\n%s\n", what, code, console.c_str());
    std::exit(1);
}

// A: the input stream read line by line.
void read_lines(const std::string& input) {
    std::string console;
    tpx::Run run(make_setup(input, "", console));
    try {
        tpx::start_up(run);
        std::string line;
        while (tpx::stream_read_line(run, line, run.stream(tpx::INPUT_STREAM)) != 0) {
        }
    } catch (const tpx::ProgramExit& e) {
        check_exit(e.code, console, "reading");
    }
}

// B, and with `write` C: records from the reading level, released at once
// or written to the code stream first.
void read_records(const std::string& input, bool write) {
    std::string console;
    tpx::Run run(make_setup(input, "", console));
    try {
        tpx::start_up(run);
        run.level_rewrites = tpx::LevelRewrites{};
        while (tpx::Line* line = tpx::next_read_line(run, nullptr)) {
            if (write) tpx::write_line(run, line);
            tpx::release(run, line);
        }
        if (write) tpx::assemble_output(run);
    } catch (const tpx::ProgramExit& e) {
        check_exit(e.code, console, write ? "writing" : "parsing");
    }
}

// D: the whole program.
void whole_run(const std::string& input, const std::string& switches) {
    std::string console;
    int code = tpx::run_program(make_setup(input, switches, console));
    check_exit(code, console, "the run");
}

int usage() {
    std::fprintf(stderr, "usage: tpx-stages [--repeat N] INPUT [SWITCHES ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--repeat") == 0) {
        repeat = std::atoi(argv[i + 1]);
        i += 2;
    }
    if (i >= argc || repeat < 1) return usage();
    std::string input = argv[i++];
    std::vector<std::string> sets;
    for (; i < argc; ++i) sets.emplace_back(std::strcmp(argv[i], "-") == 0 ? "" : argv[i]);
    if (sets.empty()) sets.emplace_back("");

    double a = best_of(repeat, [&] { read_lines(input); });
    double b = best_of(repeat, [&] { read_records(input, false); });
    double c = best_of(repeat, [&] { read_records(input, true); });
    std::printf("read %.6f\nparse %.6f\nwrite %.6f\n", a, b - a, c - b);
    for (const std::string& s : sets) {
        double d = best_of(repeat, [&] { whole_run(input, s); });
        const char* name = s.empty() ? "-" : s.c_str();
        std::printf("rules %.6f %s\ntotal %.6f %s\n", d - c, name, d, name);
    }
    std::remove(OUTPUT_NAME);
    return 0;
}
