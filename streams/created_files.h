// The files a run has created and not yet removed or handed over: the
// temporary files and an output still being written beside its final name.
//
// A signal that ends the process (SIGINT, SIGTERM, SIGHUP, a closed pipe)
// cannot reach the run's objects, so the names are also kept in one fixed
// table that the signal handler reads; it is the one piece of state outside
// the runs, written only by the entries below and read by the handler.
#pragma once

namespace tpx {

// Notes a file the run has just created; returns its slot, or -1 when the
// table is full (the file is then removed only by the run itself).
int note_created_file(const char* path);
// The file of the slot is gone or is the user's now.
void forget_created_file(int slot);

// While one lives, the ending signals wait: a file is created and noted
// with no signal in between.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    unsigned long long saved_[16];
};

// Installs the handler that removes the noted files and then ends the
// process as the signal would have (SIGINT, SIGTERM, SIGHUP, SIGPIPE), for
// each of them that the process was not started with ignored.
void remove_created_files_on_signals();

}  // namespace tpx
