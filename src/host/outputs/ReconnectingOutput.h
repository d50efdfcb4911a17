#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/outputs/MidiOutput.h"
#include "host/outputs/OutputState.h"

namespace tavlo::host::outputs {

// A hardware output whose port may go away (a USB interface unplugged, a
// JACK client restarted) and come back. A watcher looks for the port a few
// times a second; while it is gone, messages are dropped and counted (never
// queued), and when a port of that name is there again the output is opened
// anew. Both changes are reported in one line and shown in the state.
class ReconnectingOutput final : public MidiOutput {
 public:
  // The identity of the port the output would reach now (a port made again
  // under the same name has another), or nullopt when there is none.
  using Finder = std::function<std::optional<std::string>()>;
  using Opener = std::function<std::unique_ptr<MidiOutput>(OutputStatus&)>;
  using Reporter = std::function<void(std::string_view message)>;

  static constexpr std::chrono::milliseconds kWatchInterval{200};

  ReconnectingOutput(std::unique_ptr<MidiOutput> output, Finder find, Opener open,
                     std::shared_ptr<OutputState> state, Reporter report,
                     std::chrono::milliseconds interval = kWatchInterval);
  ~ReconnectingOutput() override;
  ReconnectingOutput(const ReconnectingOutput&) = delete;
  ReconnectingOutput& operator=(const ReconnectingOutput&) = delete;

  // Sends, or drops and counts while the port is gone. A failing send marks
  // the port lost; it is never an error of the run while the watcher may
  // still find the port again.
  OutputStatus Send(std::span<const uint8_t> message) override;
  OutputStatus Finish() override;

 private:
  void Watch();
  void Check();
  void StopWatching();
  // With mutex_ held.
  void Lose(const std::string& why);

  std::unique_ptr<MidiOutput> output_;
  Finder find_;
  Opener open_;
  std::shared_ptr<OutputState> state_;
  Reporter report_;
  std::chrono::milliseconds interval_;
  std::optional<std::string> identity_;  // of the port output_ reaches

  std::mutex mutex_;  // output_ and identity_, against the watcher
  std::mutex stopMutex_;
  std::condition_variable stopChanged_;
  bool stopping_ = false;
  std::thread watcher_;
};

// Finders of the ports the hardware outputs use.
// The first JACK MIDI input port whose name contains the text.
ReconnectingOutput::Finder FindJackPort(std::string nameContains);
// The first ALSA sequencer port whose name contains the text (its name
// carries the client and port numbers).
ReconnectingOutput::Finder FindAlsaPort(std::string nameContains);
// A device file; a new device node is another identity.
ReconnectingOutput::Finder FindDevice(std::string path);

}  // namespace tavlo::host::outputs
