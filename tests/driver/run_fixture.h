// Helpers for tests that make whole runs in this process.
//
// A run reads its input from a file handle, writes the optimised code to
// another (the "STDOUT" output) and leaves its console text in a string.
// The scratch folders and file helpers are in support/files.h.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "support/files.h"

namespace tpx::testing {

struct RunResult {
    int code = 0;
    std::string console;
    std::string output;  // what the run wrote to its standard output
};

struct RunRequest {
    std::string input;                    // the standard input's bytes
    std::vector<std::string> args;        // the command-line words
    std::vector<std::string> environment;
    long free_kilobytes = 640;
    bool stdin_is_terminal = false;

    explicit RunRequest(std::string in = "", std::vector<std::string> words = {})
        : input(std::move(in)), args(std::move(words)) {}
    RunRequest& memory(long kilobytes) {
        free_kilobytes = kilobytes;
        return *this;
    }
    RunRequest& terminal() {
        stdin_is_terminal = true;
        return *this;
    }
};

// One complete run with its standard input and output on files of `folder`.
inline RunResult run_in_process(const ScratchFolder& folder, const RunRequest& request) {
    static int counter = 0;
    std::string stem = folder / ("io" + std::to_string(++counter));
    write_file(stem + ".in", request.input);
    int in = ::open((stem + ".in").c_str(), O_RDONLY);
    int out = ::open((stem + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult result;
    RunSetup setup;
    setup.args = request.args;
    setup.environment = request.environment;
    setup.free_kilobytes = request.free_kilobytes;
    setup.stdin_is_terminal = request.stdin_is_terminal;
    setup.input_fd = in;
    setup.output_fd = out;
    setup.console_capture = &result.console;
    result.code = run_program(setup);
    ::close(in);
    ::close(out);
    result.output = read_file(stem + ".out");
    ::unlink((stem + ".in").c_str());
    ::unlink((stem + ".out").c_str());
    return result;
}

}  // namespace tpx::testing
