// The stop signals: remembered once caught, and left ignored where the program was started to
// ignore them (nohup, a background job of a script).
#include "host/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace {

#ifndef _WIN32
// Sets a signal's disposition for one test and gives the old one back after it.
class Disposition {
  public:
    Disposition(int signal, void (*handler)(int)) : signal_(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal_, &action, &previous_);
    }
    ~Disposition() { sigaction(signal_, &previous_, nullptr); }
    Disposition(const Disposition&) = delete;
    Disposition& operator=(const Disposition&) = delete;

  private:
    int signal_;
    struct sigaction previous_ {};
};
#endif

TEST(StopSignals, CaughtSignalIsRememberedAndAnIgnoredOneStaysIgnored) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows stops on its console events, not on POSIX signals";
#else
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        {
            const Disposition ignored(signal, SIG_IGN);
            host::CatchStopSignals();
            std::raise(signal);
            EXPECT_EQ(host::CaughtStopSignal(), 0) << "a signal started ignored was caught";
        }
        {
            const Disposition standard(signal, SIG_DFL);
            host::CatchStopSignals();
            std::raise(signal);
            EXPECT_EQ(host::CaughtStopSignal(), signal);
            host::ForgetStopSignal();
        }
    }
#endif
}

}  // namespace
