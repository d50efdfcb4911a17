#include "host/Machine.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "host/AtomicFile.h"
#include "host/Clocks.h"
#include "host/Compositor.h"
#include "host/Font.h"
#include "host/HeadlessFrontend.h"
#include "host/KeyScript.h"
#include "host/Png.h"
#include "host/PortBus.h"
#include "host/ProgramExit.h"
#include "host/ScreenDump.h"
#include "host/SdlFrontend.h"
#include "host/TerminationSignal.h"

namespace tavlo::host {
namespace {

// The longest idle block while a key script runs in the window (its waits
// end on time), and how much virtual time an idle pass lets pass in
// headless runs.
constexpr int kScriptIdleMicroseconds = 10000;
constexpr int kVirtualIdleMicroseconds = 5000;
// How often the window is shown while the program polls without waiting.
constexpr uint64_t kPollPumpMicroseconds = 4000;
constexpr uint64_t kIoWaitMicroseconds = 150;

}  // namespace

// Wakes a headless idle wait from another thread.
struct Machine::WakeSignal {
  std::mutex mutex;
  std::condition_variable condition;
  bool woken = false;

  void Notify() {
    {
      const std::lock_guard lock(mutex);
      woken = true;
    }
    condition.notify_one();
  }
  void WaitFor(int microseconds) {
    std::unique_lock lock(mutex);
    condition.wait_for(lock, std::chrono::microseconds(microseconds), [this] { return woken; });
    woken = false;
  }
};

Machine::Machine(const MachineOptions& options, const HostAccess& host)
    : font_(Font::Load(host)),
      ports_(std::make_unique<PortBus>()),
      options_(options),
      host_(&host),
      wake_(std::make_unique<WakeSignal>()) {
  // The file dialog changes the current directory: the dumps go where the
  // command line named them at start.
  for (std::string* path : {&options_.dumpTextPath, &options_.screenshotPath}) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
    if (!path->empty() && !error) *path = absolute.string();
  }
  if (options.frontend == FrontendKind::Headless) {
    if (options.realTime)
      clock_ = std::make_unique<RealClock>();
    else
      clock_ = std::make_unique<VirtualClock>();
    frontend_ = std::make_unique<HeadlessFrontend>();
  } else {
    std::string error;
    frontend_ = SdlFrontend::Open(options.scale, error);
    if (!frontend_) {
      std::cerr << "tavlo: cannot open the window: " << error << "; --headless runs without one\n";
      throw ProgramExit{1};
    }
    clock_ = std::make_unique<RealClock>();
  }
  std::vector<ScriptToken> tokens;
  if (options.keyScript) {
    std::string error;
    auto parsed = ParseKeyScript(*options.keyScript, error);
    if (!parsed) {
      std::cerr << "tavlo: " << error << "\n";
      throw ProgramExit{64};
    }
    tokens = std::move(*parsed);
  }
  script_ = std::make_unique<KeyScriptPlayer>(std::move(tokens), *clock_);
}

Machine::Machine(std::unique_ptr<Clock> clock, std::unique_ptr<Frontend> frontend)
    : font_(Font::BuiltIn()),
      clock_(std::move(clock)),
      frontend_(std::move(frontend)),
      ports_(std::make_unique<PortBus>()),
      wake_(std::make_unique<WakeSignal>()) {
  script_ = std::make_unique<KeyScriptPlayer>(std::vector<ScriptToken>{}, *clock_);
}

Machine::~Machine() = default;

int Machine::TerminationSignal() const { return PendingTerminationSignal(); }

void Machine::SetTitleSource(std::function<std::string()> source) {
  titleSource_ = std::move(source);
  PumpFrontend(0);
}

void Machine::PumpFrontend(int waitMicroseconds) {
  if (titleSource_) {
    if (std::string title = titleSource_(); title != title_) {
      title_ = std::move(title);
      frontend_->SetTitle(title_);
    }
  }
  frontend_->Pump(*this, waitMicroseconds);
  lastPumpMicroseconds_ = clock_->Microseconds();
}

std::string Machine::ReadKey() {
  if (clock_->Microseconds() - lastPumpMicroseconds_ >= kPollPumpMicroseconds) PumpFrontend(0);
  if (!script_->UsedUp()) {
    std::string key = script_->ReadKey();
    if (script_->TakeCloseRequest()) closeRequested_ = true;
    return key;
  }
  return stream_.Pop();
}

uint8_t Machine::KeyGroupBits(int group) {
  return static_cast<uint8_t>(matrix_.Group(group) | script_->Matrix().Group(group));
}

void Machine::IdleWait(int maxWaitMicroseconds) {
  if (frontend_->Headless()) {
    if (script_->UsedUp() && stream_.Empty()) throw ProgramExit{0};
    if (liveInput_) {
      // A MIDI keyboard brings input too: the wait passes in real time, in
      // steps that its input ends early.
      wake_->WaitFor(kVirtualIdleMicroseconds);
      clock_->Delay(kVirtualIdleMicroseconds);
      return;
    }
    // Nothing but the script can bring a key, so a wait of the script ends
    // here in one step, unless something on screen is due before it.
    const uint64_t now = clock_->Microseconds();
    const auto waitEnd = script_->WaitEnd();
    const uint64_t step = waitEnd && *waitEnd > now ? *waitEnd - now : kVirtualIdleMicroseconds;
    clock_->Delay(std::min(step, static_cast<uint64_t>(std::max(maxWaitMicroseconds, 1))));
    return;
  }
  int wait = std::max(maxWaitMicroseconds, 1);
  if (!script_->UsedUp()) wait = std::min(wait, kScriptIdleMicroseconds);
  PumpFrontend(wait);
}

void Machine::AwaitInput(int maxWaitMicroseconds) {
  const int wait = std::max(maxWaitMicroseconds, 1);
  if (!frontend_->Headless()) {
    PumpFrontend(wait);
    return;
  }
  if (!clock_->Virtual() || liveInput_) wake_->WaitFor(wait);
  if (clock_->Virtual()) clock_->Delay(static_cast<uint64_t>(wait));
}

void Machine::Wake() {
  wake_->Notify();
  frontend_->Wake();
}

// 256 writes to port 5Fh take about 0.15 ms. The real clock sleeps for it
// (no spinning); the virtual clock just moves on.
void Machine::IoWait() { clock_->Delay(kIoWaitMicroseconds); }
// The host's matrix changes only when the frontend is pumped, never between
// the scan's two reads: in real time the pause would be a sleep in every
// cycle of the key wait for nothing. Virtual time lets it pass as before.
void Machine::KeyMatrixPause() {
  if (clock_->Virtual()) clock_->Delay(kIoWaitMicroseconds);
}
void Machine::DelayMicroseconds(uint64_t microseconds) { clock_->Delay(microseconds); }
uint64_t Machine::Microseconds() const { return clock_->Microseconds(); }
bool Machine::VirtualTime() const { return clock_->Virtual(); }

double Machine::SecondsSinceMidnight() const {
  if (clock_->Virtual()) return static_cast<double>(clock_->Microseconds()) / 1e6;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The fraction of the same instant, so the value never runs backwards.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          now - std::chrono::system_clock::from_time_t(seconds))
                          .count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(micros) / 1e6;
}

void Machine::Beep() {
  ++beeps_;
  frontend_->Bell();
}

bool Machine::Headless() const { return frontend_->Headless(); }

void Machine::CloseOutputs() { ports_ = std::make_unique<PortBus>(); }

void Machine::Present() { PumpFrontend(0); }

std::vector<uint32_t> Machine::Compose() const {
  std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
  tavlo::host::Compose(text_, graphics_, *font_, out);
  return out;
}

std::string Machine::TextDump() const { return host::TextDump(text_, beeps_); }

bool Machine::WriteDumps() const {
  bool written = true;
  if (!options_.dumpTextPath.empty()) {
    if (const FileResult result = ReplaceFile(options_.dumpTextPath, TextDump()); !result) {
      std::cerr << "tavlo: " << result.message << "\n";
      written = false;
    }
  }
  if (!options_.screenshotPath.empty()) {
    std::string error;
    if (!WritePng(options_.screenshotPath, Compose(), error)) {
      std::cerr << "tavlo: " << error << "\n";
      written = false;
    }
  }
  return written;
}

}  // namespace tavlo::host
