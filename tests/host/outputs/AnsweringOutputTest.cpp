#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gs/Exclusive.h"
#include "host/outputs/AnsweringOutput.h"

namespace tavlo::host::outputs {
namespace {

using Bytes = std::vector<uint8_t>;

class RecordingOutput final : public MidiOutput {
 public:
  explicit RecordingOutput(std::vector<Bytes>& sent) : sent_(sent) {}
  OutputStatus Send(std::span<const uint8_t> message) override {
    sent_.emplace_back(message.begin(), message.end());
    return OutputStatus::Ok();
  }

 private:
  std::vector<Bytes>& sent_;
};

// The synthesizer plays everything but the requests, which its memory
// answers with what it was sent since the last reset.
TEST(AnsweringOutputTest, AnswersRequestsFromWhatTheSynthesizerWasSent) {
  std::vector<Bytes> played, answers;
  AnsweringOutput output(
      std::make_unique<RecordingOutput>(played),
      [&answers](std::span<const uint8_t> m) { answers.emplace_back(m.begin(), m.end()); });
  const gs::Address level = gs::address::PartValue(0, 0x19);
  const Bytes set = gs::DataSet(gs::Model::Gs, level, Bytes{0x33});
  const Bytes request = gs::DataRequest(gs::Model::Gs, level, 1);
  const Bytes note = {0x90, 60, 100};
  for (const Bytes& message : {set, note, request}) output.Send(message);
  EXPECT_EQ(played, (std::vector<Bytes>{set, note}));
  EXPECT_EQ(answers, (std::vector<Bytes>{set}));

  output.Send(Bytes{0xFF});  // a system reset: the GS defaults again
  output.Send(request);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], gs::DataSet(gs::Model::Gs, level, Bytes{100}));
  // Another device's request is none of the synthesizer's (device 10h).
  output.Send(gs::DataRequest(gs::Model::Gs, level, 1, 0x11));
  EXPECT_EQ(answers.size(), 2u);
}

// The channel messages a module keeps as part values change what it answers:
// each case is the messages sent, the address asked and the byte it holds.
TEST(AnsweringOutputTest, ChannelMessagesAModuleKeepsAreAnswered) {
  const gs::Address bank = gs::address::PartValue(1, 0x00);  // part 2 receives channel 2
  const gs::Address bend = gs::address::Assign(1, 1, 0);
  const struct {
    std::vector<Bytes> sent;
    gs::Address address;
    uint8_t held;
  } kCases[] = {
      {{{0xB1, 7, 90}}, gs::address::PartValue(1, 0x19), 90},
      {{{0xB1, 10, 20}}, gs::address::PartValue(1, 0x1C), 20},
      {{{0xB1, 91, 5}, {0xB1, 93, 6}}, gs::address::PartValue(1, 0x21), 6},
      {{{0xB1, 0, 8}}, bank, 0},  // the bank waits for the program change
      {{{0xB1, 0, 8}, {0xC1, 4}}, bank, 8},
      {{{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 12}}, bend, 0x4C},
      {{{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 99}}, bend, 0x58},  // +24 at most
      {{{0xB1, 101, 0}, {0xB1, 100, 1}, {0xB1, 6, 12}}, bend, 0x42},  // fine tuning, not the range
      {{{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 99, 1}, {0xB1, 6, 12}}, bend, 0x42},  // an NRPN
      {{{0xB1, 101, 0}, {0xB1, 100, 0}, {0xFF}, {0xB1, 6, 12}}, bend, 0x42},  // reset forgets
      {{{0xB2, 7, 90}}, gs::address::PartValue(1, 0x19), 100},                // another channel
  };
  for (const auto& c : kCases) {
    std::vector<Bytes> played, answers;
    AnsweringOutput output(
        std::make_unique<RecordingOutput>(played),
        [&answers](std::span<const uint8_t> m) { answers.emplace_back(m.begin(), m.end()); });
    for (const Bytes& message : c.sent) output.Send(message);
    output.Send(gs::DataRequest(gs::Model::Gs, c.address, 1));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], gs::DataSet(gs::Model::Gs, c.address, Bytes{c.held}))
        << ::testing::PrintToString(c.sent);
  }
}

}  // namespace
}  // namespace tavlo::host::outputs
