#include "host/OutputDevices.h"

#include <memory>

#include "host/Machine.h"
#include "host/Pc98Ports.h"
#include "host/PortBus.h"
#include "host/devices/Mpu401.h"
#include "host/devices/SoundBlasterMpu.h"
#include "host/devices/SystemTimer.h"
#include "host/devices/Usart8251.h"
#include "host/devices/WaitPort.h"
#include "host/outputs/OutputFactory.h"

namespace tavlo::host {
namespace {

std::unique_ptr<outputs::ByteSink> Open(Machine& machine, const char* option,
                                        const std::optional<outputs::OutputChoice>& choice,
                                        const outputs::OutputEnvironment& base,
                                        std::ostream& errors) {
  if (!choice) return nullptr;
  outputs::OutputEnvironment environment = base;
  const std::string name = std::string(option) + choice->Text();
  // One line per failure, and the run remembers it for its exit status.
  auto report = [&machine, stream = &errors, name](std::string_view message) {
    *stream << "tavlo: " << name << ": " << message << std::endl;
    machine.NoteOutputFailure();
  };
  environment.report = report;
  outputs::OutputStatus status = outputs::OutputStatus::Ok();
  auto sink = outputs::OpenOutput(*choice, environment, status);
  if (!status.IsOk()) report(status.Message());
  return sink;
}

}  // namespace

void AttachOutputDevices(Machine& machine, const OutputConfig& config, std::ostream& errors) {
  PortBus& ports = machine.Ports();
  ports.Attach(std::make_shared<devices::SystemTimer>());
  ports.Attach(std::make_shared<devices::WaitPort>(machine));

  outputs::OutputEnvironment environment;
  environment.microseconds = [&machine] { return machine.Microseconds(); };
  if (machine.VirtualTime())
    environment.programDelay = [&machine](std::chrono::microseconds gap) {
      machine.DelayMicroseconds(static_cast<uint64_t>(gap.count()));
    };
  environment.gaps = config.Gaps();
  environment.defaultSoundFonts = FindSoundFonts();

  if (auto sink = Open(machine, "--mpu=", config.mpu, environment, errors))
    ports.Attach(
        std::make_shared<devices::Mpu401>(ports::kMpuData, ports::kMpuStatus, std::move(sink)));
  if (auto sink = Open(machine, "--serial=", config.serial, environment, errors))
    ports.Attach(std::make_shared<devices::Usart8251>(std::move(sink)));
  if (auto sink = Open(machine, "--sb=", config.soundBlaster, environment, errors))
    ports.Attach(
        std::make_shared<devices::SoundBlasterMpu>(ports::kSoundBlasterBases[0], std::move(sink)));
}

}  // namespace tavlo::host
