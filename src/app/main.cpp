#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/HostArguments.h"
#include "host/Machine.h"
#include "host/OutputConfig.h"
#include "host/ProgramExit.h"
#include "host/TerminationSignal.h"

#if defined(__SANITIZE_ADDRESS__)
// libjack keeps a ring buffer of its own when no server answers, and the
// Berkeley DB it loads for its metadata keeps what it allocated; the
// sanitizer build must not count either as the program's leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:jack_ringbuffer_create\nleak:libdb-5.3.so\n";
}
#endif

int main(int argc, char** argv) {
  using namespace tavlo;
  host::CatchTerminationSignals();
  const app::HostArguments arguments =
      app::ParseHostArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!arguments.error.empty()) {
    std::cerr << "tavlo: " << arguments.error << "\n";
    return 64;
  }
  if (arguments.help) {
    std::cout << app::HostUsage();
    return 0;
  }
  if (arguments.listOutputs) {
    host::ListOutputs(std::cout);
    return 0;
  }

  std::unique_ptr<host::Machine> machine;
  try {
    machine = std::make_unique<host::Machine>(arguments.machine);
  } catch (const host::ProgramExit& exit) {
    return exit.status;
  }
  int status = 0;
  try {
    app::App program(*machine, arguments.commandLineTail, arguments.outputs);
    program.StartUp();
  } catch (const host::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& error) {
    std::cerr << "tavlo: " << error.what() << "\n";
    status = 70;
  }
  // The outputs finish (and report a last failure) before the status is set.
  machine->CloseOutputs();
  // A script that asked for dumps must not read a run without them, or
  // without all its output, as a success. The window's user has seen the
  // output's message.
  constexpr int kCannotCreate = 73;
  constexpr int kOutputFailed = 74;
  if (!machine->WriteDumps() && status == 0) status = kCannotCreate;
  if (machine->OutputFailed() && machine->Headless() && status == 0) status = kOutputFailed;
  return status;
}
