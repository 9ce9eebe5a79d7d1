// The signals that ask a running batch to stop: Ctrl-C, a terminal that closes, a polite kill.
#pragma once

namespace host {

// From now on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and a closing console)
// no longer end the process: they are only remembered, so the batch can stop between entries.
// A signal the process was started to ignore (nohup, a background job of a script) stays ignored.
void CatchStopSignals();

// The number of the first stop signal caught since CatchStopSignals (SIGINT is 2), 0 for none.
int CaughtStopSignal();

// Forgets a caught signal (tests).
void ForgetStopSignal();

}  // namespace host
