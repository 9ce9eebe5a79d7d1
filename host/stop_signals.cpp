#include "host/stop_signals.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace host {

namespace {

// Written by the signal handler, which may do nothing else safely.
std::atomic<int> caught{0};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
    int expected = 0;
    switch (event) {
        case CTRL_C_EVENT:
            caught.compare_exchange_strong(expected, SIGINT);
            return TRUE;
        case CTRL_BREAK_EVENT:
            caught.compare_exchange_strong(expected, SIGBREAK);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // The system ends the process soon after this returns: keep it waiting, while the
            // walk finishes its entry and stops.
            caught.compare_exchange_strong(expected, SIGTERM);
            Sleep(5000);
            return TRUE;
        default:
            return FALSE;
    }
}
#else
extern "C" void OnStopSignal(int signal) {
    int expected = 0;
    caught.compare_exchange_strong(expected, signal);
}
#endif

}  // namespace

void CatchStopSignals() {
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The read or rename under way goes on after the signal: the walk itself decides where to
    // stop, between entries.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the program was started to ignore stays ignored: SIGHUP under nohup, SIGINT
        // in a job a shell script put in the background.
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
#endif
}

int CaughtStopSignal() {
    return caught.load();
}

void ForgetStopSignal() {
    caught.store(0);
}

}  // namespace host
