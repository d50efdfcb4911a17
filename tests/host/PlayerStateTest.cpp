#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/GsMemoryArea.h"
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

// A chunk of the module's memory whose word comes round still reads as
// written (0 is a chunk the player never wrote, which a reader passes over).
TEST_F(PlayerStateTest, AModuleMemoryChunkComesRoundWithoutReadingAsNeverWritten) {
  const GsMemoryArea area(*segment_);
  const size_t chunk = 1;
  segment_
      ->Word(PlayerProtocol::kGsMemoryOffset + PlayerProtocol::GsArea::kPortsOffset +
             PlayerProtocol::GsArea::kPortSize + 4 * chunk)
      .store(0xFFFFFFFE);
  const uint8_t bytes[] = {7, 8, 9};
  area.Publish(1, chunk * GsMemoryArea::kChunkBytes, bytes);
  EXPECT_NE(area.ChunkCount(1, chunk), 0u);
  std::array<uint8_t, GsMemoryArea::kChunkBytes> out{};
  uint32_t count = 0;
  ASSERT_TRUE(area.ReadChunk(1, chunk, out, count));
  EXPECT_EQ(count, area.ChunkCount(1, chunk));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), std::vector<uint8_t>({7, 8, 9}));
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
