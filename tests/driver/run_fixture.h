// Helpers for tests that make whole runs in this process.
//
// A run reads its input from a file handle, writes the optimised code to
// another (the "STDOUT" output) and leaves its console text in a string.
// Every test gets a scratch folder of its own in the working folder, named
// in upper case so that a temporary-directory word ("T...", upper-cased like
// every switch word) still names it.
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

namespace tpx::testing {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool file_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A fresh folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        static int counter = 0;
        path_ = "TPXT_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        ::mkdir(path_.c_str(), 0700);
    }
    ~ScratchFolder() {
        for (const std::string& name : names()) ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The switch word that puts the temporary files here.
    std::string temp_word() const { return "T" + path_ + "/"; }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") out.push_back(n);
            }
            ::closedir(d);
        }
        return out;
    }

private:
    std::string path_;
};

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

// Lines joined with CR LF, each ended by it.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace tpx::testing
