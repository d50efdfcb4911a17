#include <gtest/gtest.h>

#include "params/ScreenFixture.h"
#include "tools/DrumWindow.h"

namespace tavlo::testing {
namespace {

// The player monitor reads the top note while the window waits for a key;
// the probe types the next key each time the window starts waiting.
class TopNoteProbe final : public console::WaitHooks {
 public:
  TopNoteProbe(host::Machine& machine, const params::ParameterModel& model,
               std::vector<std::string> keys)
      : machine_(machine), model_(model), keys_(std::move(keys)) {}
  void BeginWait() override {
    seen.push_back(model_.DrumWindowTopNote());
    if (next_ < keys_.size()) machine_.Stream().Push(keys_[next_++]);
  }
  std::vector<int> seen;

 private:
  host::Machine& machine_;
  const params::ParameterModel& model_;
  std::vector<std::string> keys_;
  size_t next_ = 0;
};

class DrumWindowUnitTest : public params::testing::ScreenFixture {};

TEST_F(DrumWindowUnitTest, PublishesTheTopNoteWhileOpenAndRestoresThePart) {
  TopNoteProbe probe(machine_, model_,
                     {params::testing::kDown, params::testing::kDown, std::string("\x1b")});
  console_.SetWaitHooks(&probe);
  model_.currentPart = 3;
  tools::DrumWindow window(console_, model_, send_, host_);
  EXPECT_EQ(window.Run(), params::ScreenEnd::Done);
  EXPECT_EQ(probe.seen, (std::vector<int>{30, 31, 32}));
  EXPECT_EQ(model_.DrumWindowTopNote(), 128);
  EXPECT_EQ(model_.currentPart, 3);
  EXPECT_EQ(window.TopNote(), 32);
}

}  // namespace
}  // namespace tavlo::testing
