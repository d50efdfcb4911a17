/*
 * Opens the host output chosen for each of three devices and puts a device model on the machine's
 * port bus only where a sink came back. One environment with clock, gaps, SoundFonts and answer
 * path is built first, and each opening works on its own copy with its own state and failure
 * report. The callbacks refer to the machine and the error stream, so both must outlive the sinks.
 */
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

// What a message about a device's output names: the device, and where its
// output was chosen.
struct DeviceNames {
  const char* option;  // "mpu", as in --mpu= and [host] mpu=
  const char* device;  // the device, as the user knows it
  // Shown in brackets after the option, and only when the origin is Default.
  const char* defaultReason;
};

constexpr DeviceNames kMpuNames{"mpu", "the MPU-401 board",
                                "the default, the first hardware MIDI port"};
constexpr DeviceNames kSerialNames{"serial", "the RS-232C port", "the default"};
constexpr DeviceNames kSoundBlasterNames{"sb", "the Sound Blaster",
                                         "the default when a SoundFont is installed"};

// Spells the choice so that the user can find it: for option "sb" and text X it gives "--sb=X"
// from the command line, "tavlo.ini [host] sb=X" from the configuration file, and "--sb=X" with
// the default's reason in brackets otherwise.
std::string Chosen(const DeviceNames& names, const outputs::OutputChoice& choice,
                   OutputOrigin origin) {
  const std::string text = choice.Text();
  switch (origin) {
    case OutputOrigin::CommandLine:
      return "--" + std::string(names.option) + "=" + text;
    case OutputOrigin::HostSection:
      return "tavlo.ini [host] " + std::string(names.option) + "=" + text;
    case OutputOrigin::Default:
      break;
  }
  return "--" + std::string(names.option) + "=" + text + " (" + names.defaultReason + ")";
}

// Returns null when nothing is chosen or no sink was opened. A null sink with an Ok status passes
// without a message. The state is handed out only along with a sink, so it stays empty for an
// absent device.
std::unique_ptr<outputs::ByteSink> Open(Machine& machine, const DeviceNames& names,
                                        const std::optional<outputs::OutputChoice>& choice,
                                        OutputOrigin origin, const outputs::OutputEnvironment& base,
                                        std::ostream& errors,
                                        std::shared_ptr<outputs::OutputState>& state) {
  if (!choice) return nullptr;
  outputs::OutputEnvironment environment = base;
  environment.state = std::make_shared<outputs::OutputState>(choice->Description());
  const std::string name = Chosen(names, *choice, origin);
  // One line per failure, and the run remembers it for its exit status.
  auto report = [&machine, stream = &errors, name](std::string_view message) {
    *stream << "tavlo: " << name << ": " << message << std::endl;
    machine.NoteOutputFailure();
  };
  // The report can be called after this function has returned, when sending fails later, so it
  // holds the name by value and the stream as a pointer to the caller's object.
  environment.report = report;
  outputs::OutputStatus status = outputs::OutputStatus::Ok();
  auto sink = outputs::OpenOutput(*choice, environment, status);
  if (!status.IsOk())
    report(status.Message() + "; " + names.device + " is absent (--" + names.option +
           "=OUTPUT chooses another)");
  if (sink) state = environment.state;
  return sink;
}

}  // namespace

AttachedOutputs AttachOutputDevices(Machine& machine, const OutputConfig& config,
                                    std::ostream& errors, std::shared_ptr<ExclusiveQueue> answers) {
  AttachedOutputs attached;
  PortBus& ports = machine.Ports();
  ports.Attach(std::make_shared<devices::SystemTimer>());
  ports.Attach(std::make_shared<devices::WaitPort>(machine));

  outputs::OutputEnvironment environment;
  environment.microseconds = [&machine] { return machine.Microseconds(); };
  if (machine.VirtualTime())
    environment.programDelay = [&machine](std::chrono::microseconds gap) {
      // The cast needs a gap of zero or more: -1 would become 2^64 - 1 microseconds.
      machine.DelayMicroseconds(static_cast<uint64_t>(gap.count()));
    };
  environment.gaps = config.Gaps();
  environment.defaultSoundFonts = FindSoundFonts();
  // The callback shares ownership of the queue, which therefore lives as long as an output that
  // may still push an answer.
  if (answers)
    environment.answer = [answers](std::span<const uint8_t> message) { answers->Push(message); };

  if (auto sink =
          Open(machine, kMpuNames, config.mpu, config.mpuOrigin, environment, errors, attached.mpu))
    ports.Attach(
        std::make_shared<devices::Mpu401>(ports::kMpuData, ports::kMpuStatus, std::move(sink)));
  if (auto sink = Open(machine, kSerialNames, config.serial, config.serialOrigin, environment,
                       errors, attached.serial))
    ports.Attach(std::make_shared<devices::Usart8251>(std::move(sink)));
  // The model gets the first base of the list, 20D2h, which by the offsets in Pc98Ports.h puts
  // data at 80D2h and status at 81D2h.
  if (auto sink = Open(machine, kSoundBlasterNames, config.soundBlaster, config.soundBlasterOrigin,
                       environment, errors, attached.soundBlaster))
    ports.Attach(
        std::make_shared<devices::SoundBlasterMpu>(ports::kSoundBlasterBases[0], std::move(sink)));
  return attached;
}

}  // namespace tavlo::host
