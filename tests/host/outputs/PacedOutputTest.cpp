/*
 * Runs PacedOutput against a fake device and a fake clock that write into one shared event list,
 * so the order of sends and waits can be compared as text. With the recording clock, messages are
 * queued and sent off the caller's path, so the tests drain or destroy the output before they read
 * the list. With the program's clock the send and its wait happen inside the call. The last two
 * tests make the device fail and follow the failure back, first through a later send, then through
 * the report made at closing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/outputs/AssembledOutput.h"
#include "host/outputs/PacedOutput.h"

namespace tavlo::host::outputs {
namespace {

using Bytes = std::vector<uint8_t>;
const Bytes kGsReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kPartLevel{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x72, 0xF7};
const Bytes kNoteOn{0x90, 0x3C, 0x64};

// What the device and the pacing clock saw, in order.
struct Events {
  // Sends and waits may be added from a thread other than the test's. The tests read the list
  // without this lock, once the output has nothing left to do.
  std::mutex mutex;
  std::vector<std::string> list;
  void Add(std::string event) {
    std::lock_guard lock(mutex);
    list.push_back(std::move(event));
  }
};

class RecordingOutput final : public MidiOutput {
 public:
  // A default shared_future is not valid, so without a gate the device takes messages at once.
  // With one, each send blocks until the promise is set; after that the gate stays open.
  RecordingOutput(Events& events, std::shared_future<void> gate = {})
      : events_(events), gate_(std::move(gate)) {}
  OutputStatus Send(std::span<const uint8_t> message) override {
    if (gate_.valid()) gate_.wait();
    std::string text = "send";
    // to_string gets the byte as an int, so 0x90 0x3C 0x64 becomes "send 144 60 100". SendText has
    // to build exactly the same text.
    for (uint8_t b : message) text += " " + std::to_string(b);
    events_.Add(text);
    // The event was added before this, so a failed send is in the list too.
    return failWith_.empty() ? OutputStatus::Ok() : OutputStatus::Failure(failWith_);
  }
  // Set it before the output is handed to PacedOutput, because Send reads it without a lock.
  std::string failWith_;

 private:
  Events& events_;
  std::shared_future<void> gate_;
};

class RecordingClock final : public PacingClock {
 public:
  explicit RecordingClock(Events& events) : events_(events) {}
  // Returns at once and records the gap in microseconds, so the tests spend no real time on
  // pacing.
  void Wait(std::chrono::microseconds gap) override {
    events_.Add("wait " + std::to_string(gap.count()));
  }

 private:
  Events& events_;
};

std::string SendText(const Bytes& message) {
  std::string text = "send";
  for (uint8_t b : message) text += " " + std::to_string(b);
  return text;
}

// By default a reset is followed by 50000 microseconds, another exclusive message by 20000 and a
// note by no wait event at all.
TEST(PacedOutputTest, KeepsOrderAndWaitsAfterExclusiveMessagesOnly) {
  Events events;
  {
    PacedOutput paced(std::make_unique<RecordingOutput>(events), PacingGaps{},
                      std::make_unique<RecordingClock>(events));
    for (const Bytes* m : {&kGsReset, &kNoteOn, &kPartLevel, &kNoteOn})
      EXPECT_TRUE(paced.Send(*m).IsOk());
    paced.Drain();
  }
  EXPECT_EQ(events.list,
            (std::vector<std::string>{SendText(kGsReset), "wait 50000", SendText(kNoteOn),
                                      SendText(kPartLevel), "wait 20000", SendText(kNoteOn)}));
}

TEST(PacedOutputTest, GapsCanBeSetAndAResetWithAnyDeviceIdCounts) {
  Events events;
  Bytes resetToDevice11 = kGsReset;
  // Byte 2 is the device id. The reset gap of 7000 must still be chosen over the 3000 for other
  // exclusive messages.
  resetToDevice11[2] = 0x11;
  {
    PacedOutput paced(std::make_unique<RecordingOutput>(events),
                      PacingGaps{std::chrono::microseconds(7000), std::chrono::microseconds(3000),
                                 std::chrono::microseconds(1000)},
                      std::make_unique<RecordingClock>(events));
    paced.Send(resetToDevice11);
    paced.Send(kPartLevel);
    // The third gap applies to messages that are not exclusive. It is waited out even after the
    // last message, so the list ends with "wait 1000".
    paced.Send(kNoteOn);
  }  // destruction sends what is still queued
  EXPECT_EQ(events.list,
            (std::vector<std::string>{SendText(resetToDevice11), "wait 7000", SendText(kPartLevel),
                                      "wait 3000", SendText(kNoteOn), "wait 1000"}));
}

TEST(PacedOutputTest, SendDoesNotWaitForTheDevice) {
  Events events;
  std::promise<void> open;
  // The gate opens only after the loop, so the default queue must have room for the 99 messages or
  // more that the blocked device has not taken. With less room the loop would not end.
  PacedOutput paced(std::make_unique<RecordingOutput>(events, open.get_future().share()),
                    PacingGaps{}, std::make_unique<RecordingClock>(events));
  // The device takes nothing until the gate opens, yet every send returns.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(paced.Send(kNoteOn).IsOk());
  open.set_value();
  paced.Drain();
  // Exactly 100 events also shows that notes add no waits under the default gaps.
  EXPECT_EQ(events.list.size(), 100u);
}

TEST(PacedOutputTest, FullQueueHoldsTheSenderBackAndDropsNothing) {
  Events events;
  std::promise<void> open;
  PacedOutput paced(std::make_unique<RecordingOutput>(events, open.get_future().share()),
                    PacingGaps{}, std::make_unique<RecordingClock>(events), 2);
  // Polled by the test while the sender runs, hence atomic. The plain vector beside it is read
  // only after the join.
  std::atomic<int> returned{0};
  std::vector<bool> ok;
  std::thread sender([&] {
    for (int i = 0; i < 6; ++i) {
      ok.push_back(paced.Send(kNoteOn).IsOk());
      ++returned;
    }
  });
  // One message waits at the device and two in the queue: the fourth send
  // waits for room instead of failing.
  while (returned < 3) std::this_thread::yield();
  // Must come before the join: the sender may be held in its fourth send, which cannot return
  // until the device takes a message.
  open.set_value();
  sender.join();
  paced.Drain();
  EXPECT_EQ(ok, std::vector<bool>(6, true));
  EXPECT_EQ(events.list, std::vector<std::string>(6, SendText(kNoteOn)));
}

// No Drain is needed before reading the list here, since both the send and the callback have run
// by the time Send returns.
TEST(PacedOutputTest, OnTheProgramsTimeSendsAtOnceAndTheProgramWaits) {
  Events events;
  PacedOutput paced(std::make_unique<RecordingOutput>(events), PacingGaps{},
                    std::make_unique<ProgramPacingClock>([&](std::chrono::microseconds gap) {
                      events.Add("program waits " + std::to_string(gap.count()));
                    }));
  EXPECT_TRUE(paced.Send(kGsReset).IsOk());
  EXPECT_EQ(events.list, (std::vector<std::string>{SendText(kGsReset), "program waits 50000"}));
  EXPECT_TRUE(paced.Send(kNoteOn).IsOk());
  EXPECT_EQ(events.list.back(), SendText(kNoteOn));
}

TEST(PacedOutputTest, DeviceFailureComesBackOnALaterSend) {
  Events events;
  auto output = std::make_unique<RecordingOutput>(events);
  output->failWith_ = "unplugged";
  PacedOutput paced(std::move(output), PacingGaps{}, std::make_unique<RecordingClock>(events));
  // This send only queues the message, so it succeeds although the device will refuse it.
  EXPECT_TRUE(paced.Send(kNoteOn).IsOk());
  // Makes sure the device has failed before the next send. Without it the second send could still
  // come back Ok.
  paced.Drain();
  const OutputStatus status = paced.Send(kNoteOn);
  EXPECT_FALSE(status.IsOk());
  EXPECT_EQ(status.Message(), "unplugged");
}

TEST(PacedOutputTest, FailureOfTheLastQueuedMessageIsReportedWhenTheOutputCloses) {
  Events events;
  auto output = std::make_unique<RecordingOutput>(events);
  output->failWith_ = "unplugged";
  // Declared outside the block because the callback adds to it while the output is being
  // destroyed.
  std::vector<std::string> reports;
  {
    AssembledOutput assembled(
        std::make_unique<PacedOutput>(std::move(output), PacingGaps{},
                                      std::make_unique<RecordingClock>(events)),
        [&](std::string_view message) { reports.emplace_back(message); });
    // Single bytes go in; the third one completes the note message that is then queued.
    for (uint8_t b : kNoteOn) assembled.Receive(b);
  }  // no later send could carry the failure
  EXPECT_EQ(reports, std::vector<std::string>{"unplugged"});
}

}  // namespace
}  // namespace tavlo::host::outputs
