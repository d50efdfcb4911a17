#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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

// How a gap passes; tests record the gaps instead.
class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual void Wait(std::chrono::microseconds gap) = 0;
  // True when the gaps are the program's own time (the virtual time of a
  // headless run), which only the program's thread can let pass.
  virtual bool ProgramTime() const { return false; }
};

class SleepingPacingClock final : public PacingClock {
 public:
  void Wait(std::chrono::microseconds gap) override { std::this_thread::sleep_for(gap); }
};

// The program's clock: a gap is time the program waits, as it waited for
// its port.
class ProgramPacingClock final : public PacingClock {
 public:
  explicit ProgramPacingClock(std::function<void(std::chrono::microseconds)> delay)
      : delay_(std::move(delay)) {}
  void Wait(std::chrono::microseconds gap) override { delay_(gap); }
  bool ProgramTime() const override { return true; }

 private:
  std::function<void(std::chrono::microseconds)> delay_;
};

// Sends to a hardware output with the gaps after each message, in order.
// On real time it sends from its own thread through a queue, so Send does
// not wait for the device until the queue is full; then Send waits for
// room, and nothing is dropped while the device takes messages. On the
// program's time it sends at once and the program waits out each gap.
// Destruction sends what is still queued (unless the device has failed),
// then stops.
class PacedOutput final : public MidiOutput {
 public:
  static constexpr size_t kQueueLimit = 10000;
  // A full queue that has not moved for this long (beyond the longest gap)
  // means the device has stopped taking messages.
  static constexpr std::chrono::seconds kStallLimit{10};

  PacedOutput(std::unique_ptr<MidiOutput> output, PacingGaps gaps,
              std::unique_ptr<PacingClock> clock = std::make_unique<SleepingPacingClock>(),
              size_t queueLimit = kQueueLimit);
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
  size_t queueLimit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;
  std::optional<OutputStatus> failure_;  // not yet reported
  uint64_t taken_ = 0;                   // messages the thread has taken from the queue
  bool stalled_ = false;
  bool deviceFailed_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavlo::host::outputs
