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

}  // namespace
}  // namespace tavlo::host::outputs
