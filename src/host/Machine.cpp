#include "host/Machine.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "host/Clocks.h"
#include "host/Compositor.h"
#include "host/Font.h"
#include "host/HeadlessFrontend.h"
#include "host/KeyScript.h"
#include "host/PortBus.h"
#include "host/ProgramExit.h"

namespace tavlo::host {
namespace {

// How long one idle pass of a key wait blocks on host events.
constexpr int kIdleWaitMicroseconds = 5000;
// How often the window is shown while the program polls without waiting.
constexpr uint64_t kPollPumpMicroseconds = 4000;

}  // namespace

Machine::Machine(const MachineOptions& options)
    : font_(Font::Load()), ports_(std::make_unique<PortBus>()), options_(options) {
  if (options.frontend == FrontendKind::Headless) {
    clock_ = std::make_unique<VirtualClock>();
    frontend_ = std::make_unique<HeadlessFrontend>();
  } else {
    clock_ = std::make_unique<RealClock>();
    frontend_ = std::make_unique<HeadlessFrontend>();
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
      ports_(std::make_unique<PortBus>()) {
  script_ = std::make_unique<KeyScriptPlayer>(std::vector<ScriptToken>{}, *clock_);
}

Machine::~Machine() = default;

void Machine::PumpFrontend(int waitMicroseconds) {
  frontend_->Pump(*this, waitMicroseconds);
  lastPumpMicroseconds_ = clock_->Microseconds();
}

std::string Machine::ReadKey() {
  if (clock_->Microseconds() - lastPumpMicroseconds_ >= kPollPumpMicroseconds) PumpFrontend(0);
  if (!script_->UsedUp()) return script_->ReadKey();
  return stream_.Pop();
}

uint8_t Machine::KeyGroupBits(int group) {
  return static_cast<uint8_t>(matrix_.Group(group) | script_->Matrix().Group(group));
}

void Machine::IdleWait() {
  if (frontend_->Headless()) {
    if (script_->UsedUp() && stream_.Empty()) throw ProgramExit{0};
    clock_->Delay(kIdleWaitMicroseconds);
    return;
  }
  PumpFrontend(kIdleWaitMicroseconds);
}

void Machine::IoWait() { clock_->Delay(150); }
void Machine::DelayMicroseconds(uint64_t microseconds) { clock_->Delay(microseconds); }
uint64_t Machine::Microseconds() const { return clock_->Microseconds(); }
bool Machine::VirtualTime() const { return clock_->Virtual(); }

double Machine::SecondsSinceMidnight() const {
  if (clock_->Virtual()) return static_cast<double>(clock_->Microseconds()) / 1e6;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double fraction = static_cast<double>(clock_->Microseconds() % 1000000) / 1e6;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void Machine::Beep() {
  ++beeps_;
  frontend_->Bell();
}

bool Machine::Headless() const { return frontend_->Headless(); }

void Machine::Present() { PumpFrontend(0); }

std::vector<uint32_t> Machine::Compose() const {
  std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
  tavlo::host::Compose(text_, graphics_, *font_, out);
  return out;
}

std::string Machine::TextDump() const {
  std::string dump;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) dump.push_back(static_cast<char>(text_.At(r, c).character));
    dump.push_back('\n');
  }
  dump.push_back('\n');
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      const uint8_t a = text_.At(r, c).attribute;
      dump.push_back(static_cast<char>(((a & TextAttribute::kReverse) ? 'A' : '0') + (a & 7)));
    }
    dump.push_back('\n');
  }
  dump += "beeps " + std::to_string(beeps_) + "\n";
  return dump;
}

void Machine::WriteDumps() const {
  if (!options_.dumpTextPath.empty()) {
    std::ofstream out(options_.dumpTextPath, std::ios::binary);
    out << TextDump();
  }
}

std::optional<std::string> Machine::GetEnv(const std::string& name) const {
  if (const char* v = std::getenv(name.c_str())) return std::string(v);
  return std::nullopt;
}

std::string Machine::CurrentDirectory() const {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace tavlo::host
