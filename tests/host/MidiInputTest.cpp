/*
 * Feeds raw messages straight into a MidiInput through Receive, with no port named, and checks
 * what comes out of Pop, of the ExclusiveQueue handed over in InputRoles, and of the drop count.
 * SpscQueue is then run by itself between a producer and a consumer thread. The last test checks
 * which kinds of output choice may also serve as an input.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/MidiInput.h"

namespace tavlo::host {
namespace {

TEST(MidiInputTest, KeepsChannelMessagesInOrderAndWakesTheLoop) {
  int wakes = 0;
  auto input = MidiInput::Detached([&wakes] { ++wakes; });
  // Three of the eight get through. F8, the exclusive message and 3C 40, which has no status byte,
  // are not channel messages; B0 FF 00 and 90 3C 90 carry a data byte above 7Fh.
  const std::vector<std::vector<uint8_t>> in = {{0x90, 60, 90},   {0xF8},        {0xF0, 0x41, 0xF7},
                                                {0x3C, 0x40},     {0xC1, 5},     {0xB0, 0xFF, 0},
                                                {0x90, 60, 0x90}, {0x80, 60, 64}};
  for (const auto& message : in) input->Receive(message.data(), message.size());
  std::vector<std::vector<uint8_t>> out;
  MidiInputMessage message;
  while (input->Pop(message))
    out.emplace_back(message.bytes.begin(), message.bytes.begin() + message.size);
  EXPECT_EQ(out, (std::vector<std::vector<uint8_t>>{{0x90, 60, 90}, {0xC1, 5}, {0x80, 60, 64}}));
  // One wake-up for each message queued, none for a rejected one.
  EXPECT_EQ(wakes, 3);
}

// A module's input takes its exclusive messages, whole even when they come in
// pieces, and ignores what it plays; one port may serve a keyboard as well.
TEST(MidiInputTest, AModulesInputTakesWholeExclusiveMessagesOnly) {
  const std::vector<std::vector<uint8_t>> in = {
      {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x64, 0x58, 0xF7},
      {0x90, 60, 90},
      {0xF0, 0x41, 0x10},
      {0xF8},
      {0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7},
      {0xF0, 0x41, 0x90, 60, 90},  // cut short: dropped
      {0xF7}};
  // The second is joined from F0 41 10 and 42 ... F7; the F8 between them neither ends it nor gets
  // into it.
  const std::vector<std::vector<uint8_t>> whole = {
      in[0], {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7}};
  for (const bool alsoKeyboard : {false, true}) {
    auto exclusive = std::make_shared<ExclusiveQueue>();
    auto input = MidiInput::Detached({}, InputRoles{alsoKeyboard, exclusive});
    for (const auto& message : in) input->Receive(message.data(), message.size());
    std::vector<std::vector<uint8_t>> got;
    for (std::vector<uint8_t> message; exclusive->Pop(message);) got.push_back(message);
    EXPECT_EQ(got, whole);
    MidiInputMessage note;
    // Only the separate 90 3C 5A counts as a note; the one inside the exclusive message that was
    // cut short does not.
    EXPECT_EQ(input->Pop(note), alsoKeyboard);
    EXPECT_FALSE(input->Pop(note));
  }
}

TEST(MidiInputTest, AFullQueueDropsAndCountsWhatDoesNotFit) {
  auto input = MidiInput::Detached({});
  const uint8_t note[] = {0x90, 60, 90};
  // Nothing is popped meanwhile, so kQueueSize - 1 notes fit and the remaining 10 + 1 are dropped.
  for (size_t i = 0; i < MidiInput::kQueueSize + 10; ++i) input->Receive(note, 3);
  EXPECT_EQ(input->Dropped(), 11u);  // the ring holds one entry less than its size
}

// One thread puts in, another takes out: nothing lost, nothing reordered.
TEST(SpscQueueTest, HandsEveryEntryOverBetweenTwoThreads) {
  SpscQueue<uint32_t, 64> queue;
  constexpr uint32_t kCount = 200000;
  std::thread producer([&] {
    // i moves on only after a successful Push, so a full queue means another try with the same
    // value, not a gap.
    for (uint32_t i = 0; i < kCount;)
      if (queue.Push(i)) ++i;
  });
  uint32_t expected = 0;
  while (expected < kCount) {
    uint32_t value = 0;
    if (!queue.Pop(value)) continue;
    ASSERT_EQ(value, expected);
    ++expected;
  }
  producer.join();
}

TEST(MidiInputTest, OnlyPortsCanBeInputs) {
  std::string error;
  for (const char* text : {"alsa:x", "jack:x", "port:x", "virtual"})
    EXPECT_TRUE(MidiInput::IsInputChoice(*outputs::OutputChoice::Parse(text, error))) << text;
  for (const char* text : {"none", "log:x", "synth", "serial:/dev/ttyS0"})
    EXPECT_FALSE(MidiInput::IsInputChoice(*outputs::OutputChoice::Parse(text, error))) << text;
}

}  // namespace
}  // namespace tavlo::host
