#include "host/TerminationSignal.h"

#include <csignal>

namespace tavlo::host {
namespace {

// A signal handler can reach nothing but a flag of the process's own.
volatile std::sig_atomic_t pendingSignal = 0;

void NoteSignal(int signal) { pendingSignal = signal; }

}  // namespace

void CatchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = &NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int PendingTerminationSignal() { return pendingSignal; }

}  // namespace tavlo::host
