/*
 * Puts a MIDI output behind a pacing layer that leaves a gap after each message. On real time Send
 * copies messages into a queue and Run, on its own thread, passes them to the device, sleeping
 * outside the lock. On the program's time there is no thread, and Send does both steps itself. The
 * mutex and one condition variable guard the queue and flags, and a device failure seen by Run is
 * handed to a later Send or to Finish.
 */
#include "host/outputs/PacedOutput.h"

#include <algorithm>
#include <array>

namespace tavlo::host::outputs {

// A limit of 0 is raised to 1, since otherwise even an empty queue would count as full and hold
// each sender back.
PacedOutput::PacedOutput(std::unique_ptr<MidiOutput> output, PacingGaps gaps,
                         std::unique_ptr<PacingClock> clock, size_t queueLimit)
    : output_(std::move(output)),
      gaps_(gaps),
      clock_(std::move(clock)),
      queueLimit_(std::max<size_t>(queueLimit, 1)) {
  if (!clock_->ProgramTime()) thread_ = std::thread([this] { Run(); });
}

PacedOutput::~PacedOutput() { Stop(); }

// Joins the thread at most once: after Finish the thread is no longer joinable, so the
// destructor's call only sets the flag again.
void PacedOutput::Stop() {
  if (!thread_.joinable()) {
    stopping_ = true;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

OutputStatus PacedOutput::Finish() {
  Stop();
  // The thread has been joined, so the device and failure_ are used here without the lock. An
  // unreported failure takes precedence over the device's own closing status.
  const OutputStatus last = output_->Finish();
  if (failure_) {
    OutputStatus failure = *failure_;
    failure_.reset();
    return failure;
  }
  return last;
}

bool PacedOutput::IsGsReset(std::span<const uint8_t> message) {
  // Any device ID: F0 41 dd 42 12 40 00 7F 00 41 F7.
  static constexpr std::array<uint8_t, 11> kReset{0xF0, 0x41, 0x00, 0x42, 0x12, 0x40,
                                                  0x00, 0x7F, 0x00, 0x41, 0xF7};
  if (message.size() != kReset.size()) return false;
  // Index 2 is the device ID, so F0 41 10 42 ... matches as well as F0 41 00 42 ...
  for (size_t i = 0; i < kReset.size(); ++i)
    if (i != 2 && message[i] != kReset[i]) return false;
  return true;
}

// Expects at least one byte. The reset is tested first because it also starts with F0 and would
// otherwise get the shorter exclusive gap.
std::chrono::microseconds PacedOutput::GapAfter(std::span<const uint8_t> message) const {
  if (IsGsReset(message)) return gaps_.afterGsReset;
  if (message[0] == 0xF0) return gaps_.afterExclusive;
  return gaps_.afterChannelMessage;
}

OutputStatus PacedOutput::Send(std::span<const uint8_t> message) {
  if (clock_->ProgramTime()) {
    if (stopping_) return OutputStatus::Failure("the output is closed");
    const OutputStatus status = output_->Send(message);
    const auto gap = GapAfter(message);
    if (gap.count() > 0) clock_->Wait(gap);
    return status;
  }
  std::unique_lock lock(mutex_);
  // With the default gaps this is 10 s + 50 ms, so a long gap in progress is not taken for a
  // stall.
  const auto stall =
      kStallLimit + std::max({gaps_.afterGsReset, gaps_.afterExclusive, gaps_.afterChannelMessage});
  // A full queue holds the sender back while the device takes messages;
  // once it has stalled, the sender is not held again until it moves.
  while (queue_.size() >= queueLimit_ && !failure_ && !stopping_) {
    // A timeout counts as a stall only if taken_ has not changed. If the thread took a message but
    // other senders refilled the queue, the loop waits again.
    const uint64_t taken = taken_;
    if (stalled_ || (!changed_.wait_for(lock, stall, [&] {
          return queue_.size() < queueLimit_ || failure_;
        }) && taken_ == taken)) {
      stalled_ = true;
      return OutputStatus::Failure("the device takes no messages");
    }
  }
  if (failure_) {
    OutputStatus failure = *failure_;
    failure_.reset();
    return failure;
  }
  if (stopping_) return OutputStatus::Failure("the output is closed");
  queue_.emplace_back(message.begin(), message.end());
  changed_.notify_all();
  return OutputStatus::Ok();
}

void PacedOutput::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void PacedOutput::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping alone does not end the loop: while messages remain, they are sent with their gaps
    // first.
    if (queue_.empty()) return;  // stopping, and everything has gone out
    // A failing device would only make the program's end wait for it.
    if (stopping_ && deviceFailed_) return;
    std::vector<uint8_t> message = std::move(queue_.front());
    queue_.pop_front();
    ++taken_;
    stalled_ = false;
    // Set under the same lock as the pop, so Drain never sees an empty queue while the last
    // message is still being sent or its gap is running.
    busy_ = true;
    changed_.notify_all();  // room for a held-back sender
    lock.unlock();
    const OutputStatus status = output_->Send(message);
    const auto gap = GapAfter(message);
    if (gap.count() > 0) clock_->Wait(gap);
    lock.lock();
    busy_ = false;
    if (!status.IsOk()) {
      deviceFailed_ = true;
      // The first unreported failure is kept; deviceFailed_ stays set even after Send has returned
      // and cleared failure_.
      if (!failure_) failure_ = status;
    }
    changed_.notify_all();
  }
}

}  // namespace tavlo::host::outputs
