#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// Pauses after messages, so that a real module has digested one exclusive
// message before the next arrives: the GS reset takes the longest.
struct PacingGaps {
  std::chrono::microseconds afterGsReset{50000};
  std::chrono::microseconds afterExclusive{20000};
  std::chrono::microseconds afterChannelMessage{0};
};

// How the pacing thread lets a gap pass; tests record the gaps instead.
class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual void Wait(std::chrono::microseconds gap) = 0;
};

class SleepingPacingClock final : public PacingClock {
 public:
  void Wait(std::chrono::microseconds gap) override { std::this_thread::sleep_for(gap); }
};

// Sends to a hardware output from its own thread, through a queue, with the
// gaps after each message. Send never waits for the device; the order of
// messages is kept. Destruction sends what is still queued (unless the
// device has failed), then stops.
class PacedOutput final : public MidiOutput {
 public:
  // More queued messages than this means the device has stopped taking them.
  static constexpr size_t kQueueLimit = 10000;

  PacedOutput(std::unique_ptr<MidiOutput> output, PacingGaps gaps,
              std::unique_ptr<PacingClock> clock = std::make_unique<SleepingPacingClock>());
  ~PacedOutput() override;
  PacedOutput(const PacedOutput&) = delete;
  PacedOutput& operator=(const PacedOutput&) = delete;

  // Queues the message. Reports an earlier failure of the device once.
  OutputStatus Send(std::span<const uint8_t> message) override;
  // Blocks until the queue is empty and the last gap has passed.
  void Drain();
  // Sends the queue, stops the thread and returns a failure not yet reported.
  OutputStatus Finish() override;

  static bool IsGsReset(std::span<const uint8_t> message);

 private:
  void Run();
  void Stop();
  std::chrono::microseconds GapAfter(std::span<const uint8_t> message) const;

  std::unique_ptr<MidiOutput> output_;
  PacingGaps gaps_;
  std::unique_ptr<PacingClock> clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;
  std::optional<OutputStatus> failure_;  // not yet reported
  bool deviceFailed_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavlo::host::outputs
