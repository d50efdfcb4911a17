#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/PlayerChanges.h"
#include "host/PlayerProtocol.h"

namespace tavlo::host {
namespace {

using Clock = std::chrono::steady_clock;

class PlayerChangesTest : public ::testing::Test {
 protected:
  PlayerChangesTest() {
    PlayerSegment::Remove(name_);
    std::string error;
    segment_ = PlayerSegment::Create(name_, error);
    EXPECT_TRUE(segment_) << error;
    // The editor's view, through a mapping of its own.
    segment_->Publish();
    editor_ = PlayerSegment::OpenExisting(name_);
    EXPECT_TRUE(editor_);
  }
  ~PlayerChangesTest() override { PlayerSegment::Remove(name_); }

  uint32_t Waiters() const { return segment_->Word(PlayerProtocol::kChangeWaitersOffset).load(); }
  // Waits up to a second for the wake-ups to reach count.
  bool WokenTimes(int count) const {
    for (int i = 0; i < 1000 && woken_ < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return woken_ == count;
  }

  std::string name_ = "/tavlo-test-changes-" + std::to_string(::getpid());
  std::unique_ptr<PlayerSegment> segment_;
  std::unique_ptr<PlayerSegment> editor_;
  std::atomic<int> woken_{0};
};

TEST_F(PlayerChangesTest, AWatchWakesOnceForTheNextChangeAndStopsAtOnce) {
  const PlayerChanges player(*segment_);
  const PlayerChanges editor(*editor_);
  ASSERT_TRUE(editor.Kept());
  ChangeWatch watch([this] { ++woken_; });
  const uint32_t seen = editor.Count();
  watch.Start(*editor_, seen);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(woken_, 0) << "nothing changed";
  EXPECT_EQ(Waiters(), 1u);
  player.Raise();
  EXPECT_TRUE(WokenTimes(1));
  EXPECT_EQ(editor.Count(), seen + 1);
  player.Raise();  // the watch has ended with its wake-up
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(woken_, 1);

  // A watch of a count already passed wakes at once; a stopped one never,
  // and it lets go of the word before Stop returns.
  watch.Start(*editor_, seen);
  EXPECT_TRUE(WokenTimes(2));
  watch.Start(*editor_, editor.Count());
  const auto start = Clock::now();
  watch.Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(Waiters(), 0u) << "the player need not wake anyone";
  player.Raise();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(woken_, 2);
}

TEST_F(PlayerChangesTest, APlayerOfAnOlderLayoutKeepsNoChangeWord) {
  segment_->Word(PlayerProtocol::kLayoutOffset).store(1);
  EXPECT_FALSE(PlayerChanges(*editor_).Kept());
}

}  // namespace
}  // namespace tavlo::host
