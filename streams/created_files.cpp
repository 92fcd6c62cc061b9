// The table of files to remove when a signal ends the process.
//
// Slots are claimed with an atomic flag, so the handler sees either a whole
// name or a free slot; it calls only unlink, signal and raise, which are
// safe in a signal handler.
#include "streams/created_files.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace tpx {

namespace {

constexpr int SLOTS = 64;
constexpr int PATH_CAPACITY = 4096;

enum SlotState : int { FREE, CLAIMED, READY };

struct Slot {
    std::atomic<int> state{FREE};
    char path[PATH_CAPACITY];
};

Slot slots[SLOTS];

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remove_and_end(int sig) {
    for (Slot& s : slots)
        if (s.state.load() == READY) ::unlink(s.path);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

int note_created_file(const char* path) {
    size_t n = std::strlen(path);
    if (n >= PATH_CAPACITY) return -1;
    for (int i = 0; i < SLOTS; ++i) {
        int expected = FREE;
        if (!slots[i].state.compare_exchange_strong(expected, CLAIMED)) continue;
        std::memcpy(slots[i].path, path, n + 1);
        slots[i].state.store(READY);
        return i;
    }
    return -1;
}

void forget_created_file(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    slots[slot].state.store(FREE);
}

static_assert(sizeof(sigset_t) <= sizeof(unsigned long long) * 16);

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : ENDING_SIGNALS) sigaddset(&held, sig);
    ::sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

SignalsHeld::~SignalsHeld() {
    ::sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr);
}

void remove_created_files_on_signals() {
    for (int sig : ENDING_SIGNALS) {
        // A signal the program was started with ignored stays ignored.
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        for (int other : ENDING_SIGNALS) sigaddset(&action.sa_mask, other);
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace tpx
