/*
 * Keeps a hardware output usable across the loss and return of its port. A watcher thread compares
 * the port's present identity with the one opened, closes the output on a mismatch and opens a new
 * one when a port is found. Send shares output_ with the watcher under mutex_ and closes it too
 * when a send fails. The finders at the end supply the identity strings for JACK, ALSA and device
 * files.
 */
#include "host/outputs/ReconnectingOutput.h"

#include <sys/stat.h>

#include "host/outputs/JackGraph.h"
#include "host/outputs/RtMidiOutput.h"

namespace tavlo::host::outputs {

ReconnectingOutput::ReconnectingOutput(std::unique_ptr<MidiOutput> output, Finder find, Opener open,
                                       std::shared_ptr<OutputState> state, Reporter report,
                                       std::chrono::milliseconds interval)
    : output_(std::move(output)),
      find_(std::move(find)),
      open_(std::move(open)),
      state_(state ? std::move(state) : std::make_shared<OutputState>("")),
      report_(std::move(report)),
      interval_(interval) {
  // Taken before the watcher starts, so no lock is needed and its first look has an identity to
  // compare with.
  identity_ = find_();
  watcher_ = std::thread([this] { Watch(); });
}

ReconnectingOutput::~ReconnectingOutput() { StopWatching(); }

// Must be called without mutex_ held: the join waits for a running Check, which may itself be
// waiting for mutex_. A second call finds nothing to join.
void ReconnectingOutput::StopWatching() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopChanged_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

OutputStatus ReconnectingOutput::Send(std::span<const uint8_t> message) {
  std::unique_lock lock(mutex_);
  if (!output_) {
    state_->CountDropped();
    return OutputStatus::Ok();
  }
  const OutputStatus status = output_->Send(message);
  if (!status.IsOk()) {
    // The message that failed is counted as dropped too, and the caller still gets Ok.
    Lose(status.Message());
    state_->CountDropped();
  }
  return OutputStatus::Ok();
}

// The watcher ends first, so it cannot replace the output while it is being finished.
OutputStatus ReconnectingOutput::Finish() {
  StopWatching();
  std::lock_guard lock(mutex_);
  return output_ ? output_->Finish() : OutputStatus::Ok();
}

// Clearing output_ is what makes Send drop and Check reopen. The reporter runs with mutex_ held,
// so it must not call Send on this output.
void ReconnectingOutput::Lose(const std::string& why) {
  output_.reset();
  identity_.reset();
  state_->SetLost(true);
  if (report_) report_("lost (" + why + "); messages are dropped until it is back");
}

void ReconnectingOutput::Watch() {
  for (;;) {
    {
      std::unique_lock lock(stopMutex_);
      // A timeout with stopping_ unset returns false and leads to a look; a stop wakes the wait at
      // once instead of after the interval.
      if (stopChanged_.wait_for(lock, interval_, [this] { return stopping_; })) return;
    }
    Check();
  }
}

void ReconnectingOutput::Check() {
  const std::optional<std::string> now = find_();
  std::unique_lock lock(mutex_);
  if (output_ && now == identity_) return;
  // A port made anew goes on to be reopened in the same look, while one that has gone ends it
  // below.
  if (output_) Lose(now ? "the port was made anew" : "the port has gone");
  if (!now) return;
  lock.unlock();
  // Opening may take a while (a new client of the MIDI system); sends go on
  // being dropped meanwhile.
  OutputStatus status = OutputStatus::Ok();
  auto output = open_(status);
  if (!output) return;  // tried again at the next look
  lock.lock();
  // Send only ever clears output_, so nothing can have filled it while the lock was released.
  output_ = std::move(output);
  identity_ = now;
  state_->SetLost(false);
  // Reading also resets the count to 0, so the next loss counts afresh. One dropped message gives
  // "back; 1 message dropped meanwhile", none gives "0 messages".
  const uint64_t dropped = state_->TakeDropped();
  if (report_)
    report_("back; " + std::to_string(dropped) + " message" + (dropped == 1 ? "" : "s") +
            " dropped meanwhile");
}

ReconnectingOutput::Finder FindJackPort(std::string nameContains) {
  auto graph = std::make_shared<JackGraph>();
  return [graph, nameContains]() -> std::optional<std::string> {
    const auto ports = graph->MidiInputPorts();
    if (!ports) return std::nullopt;
    for (const std::string& name : *ports) {
      if (name.find(nameContains) == std::string::npos) continue;
      const auto id = graph->PortId(name);
      if (!id) return std::nullopt;
      // A name "synth:in" with ID 12 gives "synth:in#12"; the same name with ID 15 differs, so
      // Check reopens it.
      return name + "#" + std::to_string(*id);
    }
    return std::nullopt;
  };
}

// The name alone is the identity here. The shared lister keeps one client across looks and across
// copies of the finder.
ReconnectingOutput::Finder FindAlsaPort(std::string nameContains) {
  auto lister = std::make_shared<RtMidiOutput::Lister>(MidiApi::Alsa);
  return [lister, nameContains]() -> std::optional<std::string> {
    for (const std::string& name : lister->Names())
      if (name.find(nameContains) != std::string::npos) return name;
    return std::nullopt;
  };
}

ReconnectingOutput::Finder FindDevice(std::string path) {
  return [path]() -> std::optional<std::string> {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Joins the device number and the inode number, so a change in either counts as another
    // device.
    return std::to_string(info.st_rdev) + ":" + std::to_string(info.st_ino);
  };
}

}  // namespace tavlo::host::outputs
