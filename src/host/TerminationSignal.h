#pragma once

namespace tavlo::host {

// SIGTERM and SIGHUP (a logout, a session that closes) end the editor the
// way End does, not in the middle of a message: the handlers only note the
// signal, and the key wait ends the program when it sees one.
void CatchTerminationSignals();
// The signal noted (SIGTERM or SIGHUP), or 0.
int PendingTerminationSignal();

}  // namespace tavlo::host
