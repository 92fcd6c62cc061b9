// The program's entry point: the platform's arguments, environment and
// standard handles become the setup of one run.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "driver/run.h"
#include "streams/created_files.h"

extern char** environ;

namespace {

// A standard handle the program was started without is opened on the null
// device, so that no file of the run takes its number (console text would
// otherwise land in a temporary file or the output).
void open_closed_standard_handles() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_handles();
    // A file-size limit must show as a failed write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGINT, SIGTERM, SIGHUP and a closed pipe remove the run's files first.
    tpx::remove_created_files_on_signals();
    tpx::RunSetup setup;
    for (int i = 1; i < argc; ++i) setup.args.emplace_back(argv[i]);
    for (char** e = environ; e && *e; ++e) setup.environment.emplace_back(*e);
    setup.stdin_is_terminal = ::isatty(0) != 0;
    return tpx::run_program(setup);
}
