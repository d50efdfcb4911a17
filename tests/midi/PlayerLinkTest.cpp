#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "host/PlayerMailbox.h"
#include "host/PlayerSegment.h"
#include "host/PlayerState.h"
#include "midi/PlayerLink.h"

namespace tavlo::midi {
namespace {

using host::PlayerMailbox;
using host::PlayerSegment;
using Clock = std::chrono::steady_clock;

std::string TestName(const char* what) {
  return "/tavlo-test-" + std::string(what) + "-" + std::to_string(::getpid());
}

// A segment made under a test's own name, owned by this process.
class TestSegment {
 public:
  explicit TestSegment(const char* what) : name_(TestName(what)) {
    PlayerSegment::Remove(name_);
    std::string error;
    segment_ = PlayerSegment::Create(name_, error);
    EXPECT_TRUE(segment_) << error;
  }
  ~TestSegment() { PlayerSegment::Remove(name_); }
  const std::string& Name() const { return name_; }
  PlayerSegment& Segment() { return *segment_; }

 private:
  std::string name_;
  std::unique_ptr<PlayerSegment> segment_;
};

// A player thread answering every service with 4061h, and the call's DX
// plus the first data byte for others, until told to stop answering.
class AnsweringThread {
 public:
  explicit AnsweringThread(PlayerSegment& segment) : mailbox_(segment) {
    thread_ = std::thread([this] {
      while (answering_) {
        if (!mailbox_.WaitForRequest(Clock::now() + std::chrono::milliseconds(5))) continue;
        const auto request = mailbox_.TakeRequest();
        if (!request) continue;
        const uint16_t ax = request->ax == 0
                                ? 0x4061
                                : static_cast<uint16_t>(
                                      request->dx + (request->data.empty() ? 0 : request->data[0]));
        ++served_;
        mailbox_.Reply({ax, 0});
      }
    });
  }
  ~AnsweringThread() { Stop(); }
  int Served() const { return served_; }
  void Stop() {
    answering_ = false;
    if (thread_.joinable()) thread_.join();
  }

 private:
  PlayerMailbox mailbox_;
  std::atomic<bool> answering_{true};
  std::atomic<int> served_{0};
  std::thread thread_;
};

// A child process, made the owner of segment as a player is, that lives
// until release (its pipe's write end) is closed; -1 when none could be made.
pid_t ChildOwning(PlayerSegment& segment, int& release) {
  int hold[2];
  if (::pipe(hold) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(hold[1]);
    char byte;
    ::_exit(static_cast<int>(::read(hold[0], &byte, 1)));
  }
  ::close(hold[0]);
  release = hold[1];
  const auto owner = host::ProcessIdentity::Of(child);
  if (!owner) return -1;
  for (size_t i = 0; i < 8; ++i)
    segment.Byte(PlayerSegment::kStartTimeOffset + i)
        .store(static_cast<uint8_t>(owner->startTime >> (8 * i)));
  segment.Word(PlayerSegment::kPidOffset).store(static_cast<uint32_t>(child));
  segment.Publish();
  return child;
}

TEST(PlayerLink, WithoutAPlayerTheSignatureIsFiveNuls) {
  PlayerLink link;
  link.Detect(TestName("none"));
  EXPECT_EQ(link.Signature(), std::string(5, '\0'));
  EXPECT_FALSE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0);
  EXPECT_FALSE(link.CallPlayer(0x1000, 0));
}

TEST(PlayerLink, FindsALivePlayerAndCallsItsServices) {
  TestSegment segment("live");
  segment.Segment().Publish();
  AnsweringThread player(segment.Segment());
  PlayerLink link;
  link.Detect(segment.Name());
  EXPECT_TRUE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0x4061);
  EXPECT_TRUE(link.TakesMessages());
  EXPECT_EQ(link.CallPlayer(0x2200, 0x00FF), 0x00FF);
  const uint8_t bytes[] = {0x90, 0x3C, 0x64};
  EXPECT_TRUE(link.SendThrough(bytes));
}

TEST(PlayerLink, AStaleOrForeignSegmentIsNoPlayer) {
  // The owner is a process that has ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  TestSegment dead("dead");
  dead.Segment().Publish();
  dead.Segment().Word(PlayerSegment::kPidOffset).store(static_cast<uint32_t>(child));
  TestSegment other("other");
  other.Segment().Publish();
  const char* signature = "OTHER";
  for (size_t i = 0; i < 5; ++i)
    other.Segment()
        .Byte(PlayerSegment::kSignatureOffset + i)
        .store(static_cast<uint8_t>(signature[i]));
  for (const TestSegment* segment : {&dead, &other}) {
    PlayerLink link;
    const auto start = Clock::now();
    link.Detect(segment->Name());
    EXPECT_FALSE(link.Resident()) << segment->Name();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
  }
}

// A live player that answers late (stopped, busy) is waited for and kept;
// one held up past the mailbox's patience fails that call but stays, and
// the request it missed is answered before the next one is posted.
TEST(PlayerLink, AHeldUpPlayerIsWaitedForAndKept) {
  TestSegment segment("held");
  segment.Segment().Publish();
  auto player = std::make_unique<AnsweringThread>(segment.Segment());
  PlayerLink link;
  link.Detect(segment.Name());
  ASSERT_TRUE(link.Resident());
  player->Stop();
  std::unique_ptr<AnsweringThread> later;
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    later = std::make_unique<AnsweringThread>(segment.Segment());
  });
  auto start = Clock::now();
  EXPECT_EQ(link.CallPlayer(0x1000, 7), 7);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
  resume.join();
  EXPECT_TRUE(link.Resident());

  later->Stop();
  start = Clock::now();
  EXPECT_FALSE(link.CallPlayer(0x1000, 1));
  EXPECT_GE(Clock::now() - start, PlayerMailbox::kPatience);
  EXPECT_LT(Clock::now() - start, PlayerMailbox::kPatience + std::chrono::milliseconds(500));
  EXPECT_TRUE(link.Resident()) << "its process still runs";
  EXPECT_EQ(link.VersionWord(), 0x4061);
  AnsweringThread again(segment.Segment());
  EXPECT_EQ(link.CallPlayer(0x1000, 2), 2);
  EXPECT_EQ(again.Served(), 2) << "the missed request, then this one";
}

// The player's state needs no answer: with its thread no longer answering,
// every read still gives it, and the link keeps the player (a call left
// unanswered would have given it up). Once its process has ended (a zombie
// not yet waited for), nothing.
TEST(PlayerLink, ThePlayersStateIsReadInTheSegmentWithoutACall) {
  TestSegment segment("state");
  int release = -1;
  const pid_t child = ChildOwning(segment.Segment(), release);
  ASSERT_GT(child, 0);
  AnsweringThread player(segment.Segment());
  PlayerLink link;
  link.Detect(segment.Name());
  ASSERT_TRUE(link.Resident());
  EXPECT_FALSE(link.State()) << "this player keeps none";
  player.Stop();
  const host::PlayerState state(segment.Segment());
  for (uint16_t bar = 1; bar <= 100; ++bar) {
    state.Publish({bar, 130, 80, false});
    ASSERT_EQ(link.State(), (host::PlayerState::Values{bar, 130, 80, false}));
  }
  EXPECT_TRUE(link.Resident());

  ::close(release);
  const auto start = Clock::now();
  while (link.State() && Clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(link.State()) << "an ended player is noticed within a moment";
  ::waitpid(child, nullptr, 0);
}

// After its player has ended, the link looks again (a few times a second)
// and takes up the next one; a new player or a new song number counts as a
// new song.
TEST(PlayerLink, AnEndedPlayerIsFoundAgainAndEachNewSongCounts) {
  const std::string name = TestName("again");
  PlayerSegment::Remove(name);
  std::string error;
  auto first = PlayerSegment::Create(name, error);
  ASSERT_TRUE(first) << error;
  int release = -1;
  const pid_t child = ChildOwning(*first, release);
  ASSERT_GT(child, 0);
  auto player = std::make_unique<AnsweringThread>(*first);
  PlayerLink link;
  link.Detect(name);
  ASSERT_TRUE(link.Resident());
  const uint32_t taken = link.SongGeneration();
  first->SetSongNumber(2);
  link.State();
  EXPECT_EQ(link.SongGeneration(), taken + 1) << "the player's next song";

  ::close(release);
  ::waitpid(child, nullptr, 0);
  player.reset();
  EXPECT_FALSE(link.CallPlayer(0x1000, 0));
  EXPECT_FALSE(link.Resident());
  EXPECT_FALSE(link.LookAgain()) << "only the dead player's segment is there";

  first.reset();
  PlayerSegment::Remove(name);
  auto second = PlayerSegment::Create(name, error);
  ASSERT_TRUE(second) << error;
  second->Publish();
  AnsweringThread next(*second);
  const auto start = Clock::now();
  while (!link.LookAgain() && Clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0x4061);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(link.SongGeneration(), taken + 2);
  EXPECT_EQ(link.CallPlayer(0x1000, 5), 5);
  PlayerSegment::Remove(name);
}

}  // namespace
}  // namespace tavlo::midi
