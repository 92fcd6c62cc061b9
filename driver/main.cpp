// The program's entry point: the platform's arguments, environment and
// standard handles become the setup of one run.
#include <unistd.h>

#include <csignal>

#include "driver/run.h"

extern char** environ;

int main(int argc, char** argv) {
    // A file-size limit must show as a failed write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    tpx::RunSetup setup;
    for (int i = 1; i < argc; ++i) setup.args.emplace_back(argv[i]);
    for (char** e = environ; e && *e; ++e) setup.environment.emplace_back(*e);
    setup.stdin_is_terminal = ::isatty(0) != 0;
    return tpx::run_program(setup);
}
