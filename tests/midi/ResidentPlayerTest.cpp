/*
 * Checks how ResidentPlayer drives a resident music player through numbered calls, with
 * FakePlayerCalls in the player's place recording registers, bytes and time. The fixture runs on a
 * virtual clock, so call times can be compared for equality. A test sets the fake's state, starts
 * resident_, acts on it, then compares the recorded calls, the text screen or the values resident_
 * holds. State set on the fake after the start plays the part of a player that changes or ends
 * while the editor runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "midi/FakePlayerCalls.h"
#include "midi/ResidentPlayer.h"

namespace tavlo::midi {
namespace {

using testing::FakePlayerCalls;

class ResidentPlayerTest : public ::testing::Test {
 protected:
  ResidentPlayerTest()
      : machine_(std::make_unique<host::VirtualClock>(),
                 std::make_unique<host::HeadlessFrontend>()),
        console_(machine_),
        resident_(console_, calls_) {
    // The fake stamps its calls with the machine's own time, so the gaps between recorded calls
    // show how long ResidentPlayer waited.
    calls_.clock = [this] { return machine_.Microseconds(); };
  }
  // The version has to be set before resident_.Start(). The record is emptied afterwards, so calls
  // made while starting don't count in a test; loops over cases use this to begin each case with
  // an empty record.
  void Start(uint16_t version) {
    calls_.version = version;
    resident_.Start();
    calls_.calls.clear();
  }
  // Row and column count from 1, as on the screen; the text memory counts from 0, hence the
  // subtraction.
  std::string TextAt(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c)
      text.push_back(static_cast<char>(machine_.Text().At(row - 1, c - 1).character));
    return text;
  }

  // Members are built in this order: console_ needs machine_, and resident_ needs both console_
  // and calls_.
  host::Machine machine_;
  console::Console console_;
  FakePlayerCalls calls_;
  ResidentPlayer resident_;
};

// A chunk holds at most 45 bytes, so 138 bytes go as 45 + 45 + 45 + 3. A message that fits in one
// chunk is sent without pausing the song; 46 bytes is the shortest that pauses it.
TEST_F(ResidentPlayerTest, MessagesGoInChunksOf45WithTheSongHeldAroundLongOnes) {
  const struct {
    size_t length;
    std::vector<size_t> chunks;
    bool held;
  } cases[] = {
      {11, {11}, false}, {45, {45}, false}, {46, {45, 1}, true}, {138, {45, 45, 45, 3}, true}};
  for (const auto& c : cases) {
    Start(0x4061);
    std::vector<uint8_t> message(c.length);
    // Bytes 0 to 137 are all different, so a lost, repeated or swapped chunk shows up in the
    // joined bytes.
    std::iota(message.begin(), message.end(), uint8_t{0});
    resident_.SendThroughPlayer(message);

    std::vector<size_t> chunks;
    std::vector<uint8_t> joined;
    for (const auto& call : calls_.Of(0x29)) {
      chunks.push_back(call.bytes.size());
      joined.insert(joined.end(), call.bytes.begin(), call.bytes.end());
    }
    EXPECT_EQ(chunks, c.chunks) << c.length;
    EXPECT_EQ(joined, message) << c.length;
    const auto pauses = calls_.Of(0x21);
    if (c.held) {
      ASSERT_EQ(pauses.size(), 2u) << c.length;
      // The pause is the first call of the whole record and the continue the last, so every chunk
      // lies between them.
      EXPECT_EQ(calls_.calls.front().ax, 0x2100);
      EXPECT_EQ(calls_.calls.front().dx, 1);
      EXPECT_EQ(calls_.calls.back().dx, 0) << "the song continues after the message";
    } else {
      EXPECT_TRUE(pauses.empty()) << c.length;
    }
    // Each chunk is followed by one IoWait (0.15 ms) per byte and one more.
    const auto sends = calls_.Of(0x29);
    // A full chunk of 45 bytes puts the next send 46 * 150 = 6900 microseconds later.
    for (size_t i = 1; i < sends.size(); ++i)
      EXPECT_EQ(sends[i].at - sends[i - 1].at, (sends[i - 1].bytes.size() + 1) * 150);
  }
}

// The flag says the song was already paused, so the pause before the chunks is not followed by a
// continue; otherwise sending a long message would restart a song the user had stopped.
TEST_F(ResidentPlayerTest, ALongMessageLeavesASongThePausedUserPaused) {
  Start(0x4061);
  resident_.noPlayerOrPaused = 1;
  resident_.SendThroughPlayer(std::vector<uint8_t>(138, 0x10));
  const auto pauses = calls_.Of(0x21);
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_EQ(pauses[0].dx, 1);
  EXPECT_TRUE(calls_.paused);
}

// The fade sets the current volume first, then goes down by 7 while the result is not negative:
// 100 - 14 * 7 = 2 is the last step, and 7 reaches exactly 0. The starting volume is set again at
// the end. Volume 0 or an unknown one sets nothing, yet the song is still paused.
TEST_F(ResidentPlayerTest, PauseFadesOutByStepsOfSevenAndContinueRestores) {
  const struct {
    int volume;
    std::vector<int> set;  // every volume set, in order
  } cases[] = {
      {100, {100, 93, 86, 79, 72, 65, 58, 51, 44, 37, 30, 23, 16, 9, 2, 100}},
      {7, {7, 0, 7}},
      {0, {}},
      {-1, {}},  // the player knows no volume
      // A volume no player has (a forged segment) fades as from the highest.
      {32767, {100, 93, 86, 79, 72, 65, 58, 51, 44, 37, 30, 23, 16, 9, 2, 100}},
  };
  for (const auto& c : cases) {
    Start(0x4061);
    resident_.noPlayerOrPaused = 0;
    calls_.volume = static_cast<uint16_t>(c.volume);
    // The machine is shared by all the cases, so the beep count runs on and only the difference is
    // checked.
    const int beeps = machine_.BeepCount();
    resident_.TogglePause();
    std::vector<int> set;
    // Calls with DX 0x00FF are not counted among the volumes set.
    for (const auto& call : calls_.Of(0x22))
      if (call.dx != 0x00FF) set.push_back(call.dx);
    EXPECT_EQ(set, c.set) << c.volume;
    EXPECT_TRUE(calls_.paused);
    EXPECT_EQ(resident_.noPlayerOrPaused, 1);
    EXPECT_EQ(TextAt(1, 74, 5), "pause");
    EXPECT_EQ(machine_.BeepCount(), beeps + 1);
    // The song was paused after the last fade step, then the volume came back.
    const auto pause = calls_.Of(0x21);
    ASSERT_EQ(pause.size(), 1u);

    // Emptied so that the volume check below sees only what continuing does, not the fade before
    // it.
    calls_.calls.clear();
    resident_.TogglePause();
    EXPECT_FALSE(calls_.paused);
    EXPECT_EQ(resident_.noPlayerOrPaused, 0);
    EXPECT_EQ(TextAt(1, 74, 5), "     ");
    EXPECT_TRUE(calls_.Of(0x22).empty()) << "continuing sets no volume";
  }
  // A fade step takes 46 IoWaits: 15 steps from 100 about a tenth of a second.
}

// A player held up past a call's patience ends the fade at that step; the
// song is still paused.
TEST_F(ResidentPlayerTest, AFadeStepNotAnsweredEndsTheFade) {
  Start(0x4061);
  calls_.settingVolumeAnswers = false;
  resident_.TogglePause();
  std::vector<int> set;
  for (const auto& call : calls_.Of(0x22))
    if (call.dx != 0x00FF) set.push_back(call.dx);
  // The first 100 is the fade's opening step, which gets no answer; the second is the volume being
  // put back.
  EXPECT_EQ(set, (std::vector<int>{100, 100}));
  EXPECT_TRUE(calls_.paused);
}

// Start is called on resident_ directly, so the record is not emptied and the last check also
// covers the calls made while starting.
TEST_F(ResidentPlayerTest, WithoutAPlayerPauseDoesNothing) {
  calls_.resident = false;
  resident_.Start();
  EXPECT_EQ(resident_.noPlayerOrPaused, 1);
  resident_.TogglePause();
  EXPECT_EQ(machine_.BeepCount(), 0);
  EXPECT_TRUE(calls_.calls.empty());
}

// The version word is shown as two digits from its high byte and one character from its low byte:
// 0x3667 gives 3, 6 and 'g' (0x67). With 0x4000 that character is NUL, so the expected string
// needs its length of 26 given. Of these versions 0x356D shows no title, 0x3667 and 0x4000 show 30
// characters, and 0x4001 shows all 66.
TEST_F(ResidentPlayerTest, ThePlayerLineShowsVersionInterfaceAndTitleByVersion) {
  const struct {
    uint16_t version;
    uint16_t interfaceNumber;
    std::string line;
    bool title;
    bool longTitle;
  } cases[] = {
      {0x3667, 0, "on KEBRI Ver  3 . 6 g  /I0", true, false},
      {0x356D, 2, "on KEBRI Ver  3 . 5 m  /I2", false, false},
      {0x4000, 1, std::string("on KEBRI Ver  4 . 0 \0  /I1", 26), true, false},
      {0x4001, 0, "on KEBRI Ver  4 . 0 \x01  /I0", true, true},
  };
  for (const auto& c : cases) {
    console_.SetColour(console::kWhite);
    // Without this, the title drawn for 0x3667 would still stand in the row that the 0x356D case
    // expects blank.
    console_.ClearScreen();
    calls_.interfaceNumber = c.interfaceNumber;
    calls_.Put(FakePlayerCalls::kTitle, std::string(30, 'T') + std::string(36, 'L'));
    Start(c.version);
    resident_.ShowPlayerLine();
    EXPECT_EQ(TextAt(6, 53, 26), c.line) << std::hex << c.version;
    const std::string top = TextAt(1, 1, 73);
    if (!c.title) {
      EXPECT_EQ(top, std::string(73, ' ')) << std::hex << c.version;
      continue;
    }
    const std::string title = c.longTitle ? std::string(30, 'T') + std::string(36, 'L')
                                          : std::string(30, 'T') + std::string(36, ' ');
    EXPECT_EQ(top, " BGM : " + title) << std::hex << c.version;
    // The short-title players get a box in colour 4 over the title's end.
    EXPECT_EQ(machine_.Graphics().Pixel(470, 8) == 4, !c.longTitle) << std::hex << c.version;
  }
}

TEST_F(ResidentPlayerTest, TheEditorsVolumeIsTakenAsSeen) {
  Start(0x4061);
  resident_.SetVolume(41);
  EXPECT_EQ(calls_.volume, 41);
  EXPECT_EQ(resident_.lastVolume, 41);
}

// The end of the player is noticed on sending, not before. The message that found no player is
// dropped rather than kept: after the return only the second message is recorded.
TEST_F(ResidentPlayerTest, APlayerThatEndedTakesNothingAndRow25SaysSo) {
  Start(0x4061);
  calls_.resident = false;
  resident_.SendThroughPlayer(std::vector<uint8_t>{0xC0, 0x01});
  EXPECT_EQ(TextAt(25, 2, 39), "KEBRI has ended: messages are not sent.");
  EXPECT_EQ(resident_.noPlayerOrPaused, 1);
  EXPECT_TRUE(resident_.TakesMessages()) << "nothing falls through to a port never opened";

  // A new player under the name: the next message finds it and goes through.
  calls_.comesBack = true;
  calls_.calls.clear();
  resident_.SendThroughPlayer(std::vector<uint8_t>{0xC0, 0x02});
  EXPECT_EQ(TextAt(25, 2, 44), "KEBRI is back: messages are sent through it.");
  EXPECT_EQ(resident_.noPlayerOrPaused, 0);
  ASSERT_EQ(calls_.Of(0x29).size(), 1u);
  EXPECT_EQ(calls_.Of(0x29)[0].bytes, (std::vector<uint8_t>{0xC0, 0x02}));
}

// Values the player keeps are held to their ranges before the editor acts.
TEST_F(ResidentPlayerTest, ValuesOutOfTheirRangeAreNoValues) {
  Start(0x4061);
  calls_.keepsState = true;
  // The rows take the limits from both sides: 100 is the highest volume and 101 the first refused,
  // while bar and tempo refuse 0. 0x8000 is the first bar that would be negative as a signed
  // 16-bit number.
  const struct {
    uint16_t bar, tempo, volume;
    bool barValid, tempoValid, volumeValid;
  } cases[] = {
      {1, 120, 100, true, true, true},
      {0, 0, 101, false, false, false},
      {0x8000, 0xFFFF, 0xFFFF, false, false, false},
  };
  for (const auto& c : cases) {
    calls_.bar = c.bar;
    calls_.tempo = c.tempo;
    calls_.volume = c.volume;
    EXPECT_EQ(resident_.Bar().has_value(), c.barValid) << c.bar;
    EXPECT_EQ(resident_.Tempo().has_value(), c.tempoValid) << c.tempo;
    EXPECT_EQ(resident_.Volume().has_value(), c.volumeValid) << c.volume;
  }
}

}  // namespace
}  // namespace tavlo::midi
