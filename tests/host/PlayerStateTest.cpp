/*
 * Publishes a player's values into a named segment and reads them back through the same object,
 * through a second opening of the segment and while another thread keeps writing. Read gives
 * nothing until the first Publish, and after that a set of values that belong together. The
 * fixture creates the segment anew for each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/PlayerState.h"

namespace tavlo::host {
namespace {

class PlayerStateTest : public ::testing::Test {
 protected:
  // A segment left under this name by a run that broke off would hold old values, so it is removed
  // before Create.
  PlayerStateTest() {
    PlayerSegment::Remove(name_);
    std::string error;
    segment_ = PlayerSegment::Create(name_, error);
    EXPECT_TRUE(segment_) << error;
  }
  ~PlayerStateTest() override { PlayerSegment::Remove(name_); }

  std::string name_ = "/tavlo-test-state-" + std::to_string(::getpid());
  std::unique_ptr<PlayerSegment> segment_;
};

TEST_F(PlayerStateTest, AReaderSeesWhatWasPublishedAndNothingBefore) {
  const PlayerState state(*segment_);
  EXPECT_FALSE(state.Read()) << "a player that keeps no state";
  state.Publish({12, 96, 40, true});
  const auto other = PlayerSegment::OpenExisting(name_);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(PlayerState(*other).Read(), (PlayerState::Values{12, 96, 40, true}));
  // The sequence word comes round without reading as never written.
  segment_->Word(PlayerState::kOffset + PlayerState::kSequenceOffset).store(0xFFFFFFFE);
  state.Publish({13, 96, 40, false});
  EXPECT_EQ(state.Read(), (PlayerState::Values{13, 96, 40, false}));
}

// Every value the writer publishes has all four fields from one moment.
TEST_F(PlayerStateTest, AReaderNeverMixesTwoMoments) {
  const PlayerState state(*segment_);
  state.Publish({0, 0, 0, false});
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // All four fields follow from n, with paused true for odd n, so a mix of two moments shows as
    // a mismatch.
    for (uint16_t n = 1; n < 20000; ++n) state.Publish({n, n, n, n % 2 == 1});
    done = true;
  });
  int read = 0;
  while (!done) {
    const auto values = state.Read();
    if (!values) continue;
    ++read;
    ASSERT_EQ(values->tempo, values->bar);
    ASSERT_EQ(values->volume, values->bar);
    ASSERT_EQ(values->paused, values->bar % 2 == 1);
  }
  writer.join();
  // Without one successful read the checks in the loop would have proved nothing.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace tavlo::host
