/*
 * Follows keys into the console by its two ways: the stream of typed keys, read by WaitKey,
 * ReadLine and the single-key reads, and the matrix of held keys, read by ScanKeyMatrix. Recording
 * hooks show what WaitKey runs while it waits and how a hook can take a key away. The line tests
 * use a frontend that types one key at each pump, because keys already queued when a line starts
 * are thrown away. Machine time comes from substitute clocks, one of which changes the matrix in
 * the middle of a scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "host/Keyboard.h"

namespace tavlo::console {
namespace {

using host::ExtendedKey;
using host::Pc98Key;

TEST(KeyCodeTest, PlainAndExtendedKeysBothWays) {
  // Each row is checked in both directions, so the two conversions must stay inverses. Byte DFh
  // must come out as 223, not as the -33 a signed char would give.
  const std::pair<std::string, int> cases[] = {
      {"A", 65},
      {"\r", Key::Return},
      {"\x1b", Key::Esc},
      {"\xdf", 223},
      {ExtendedKey(59), Key::F1},
      {ExtendedKey(68), Key::F10},
      {ExtendedKey(91), Key::ShiftF8},
      {ExtendedKey(81), Key::RollUp},
      {ExtendedKey(119), Key::ShiftHomeClr},
      {ExtendedKey(133), Key::Vf1},
  };
  for (const auto& [text, code] : cases) {
    EXPECT_EQ(Console::KeyCode(text), code) << code;
    EXPECT_EQ(Console::KeyText(code), text) << code;
  }
  EXPECT_EQ(Console::KeyCode(""), 0);
}

// Records what WaitKey runs between its polls.
class RecordingHooks final : public WaitHooks {
 public:
  void BeginWait() override { calls.push_back("begin"); }
  void PlayerMonitor(int& barFlag) override {
    calls.push_back("monitor " + std::to_string(barFlag));
    // The flag is passed by reference. Clearing it lets the record show that WaitKey keeps one
    // flag for the whole wait: the first call sees 1, the next 0.
    barFlag = 0;
  }
  void PlayKeyboard(std::string& lastKey) override {
    calls.push_back("keyboard " + lastKey);
    // An emptied lastKey tells WaitKey that the key has been used, and it goes on waiting for
    // another.
    if (!swallow.empty() && lastKey == swallow) lastKey.clear();
  }
  void CloseRequested() override {
    calls.push_back("close");
    // The request is cleared before Q is queued in its place, so that the next poll does not find
    // it still standing.
    machine->ClearCloseRequest();
    machine->Stream().Push("Q");
  }

  std::vector<std::string> calls;
  std::string swallow;
  // Not owned. It must be set before a wait that can meet a close request, and WaitKeyTest's
  // constructor does so.
  host::Machine* machine = nullptr;
};

class WaitKeyTest : public ConsoleTest {
 protected:
  WaitKeyTest() {
    hooks.machine = &machine;
    console.SetWaitHooks(&hooks);
  }
  RecordingHooks hooks;
};

// A non-empty pending key goes ahead of the stream: it is returned, emptied and stored as the last
// key, and no hook runs.
TEST_F(WaitKeyTest, PendingKeyReturnsAtOnce) {
  machine.Stream().Push("Z");
  std::string pending = ExtendedKey(59);
  EXPECT_EQ(console.WaitKey(pending), Key::F1);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(console.LastKey(), ExtendedKey(59));
  EXPECT_EQ(machine.Stream().Size(), 1u);  // the keyboard was not read
  EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(WaitKeyTest, RunsTheHooksAroundEachPoll) {
  machine.Stream().Push("A");
  std::string pending;
  EXPECT_EQ(console.WaitKey(pending), 'A');
  EXPECT_EQ(console.LastKey(), "A");
  // BeginWait runs once. The key then passes through PlayKeyboard, and the monitor runs once more
  // before the key is returned.
  EXPECT_EQ(hooks.calls,
            (std::vector<std::string>{"begin", "monitor 1", "keyboard A", "monitor 0"}));

  // The bar flag starts at 1 again with each call.
  hooks.calls.clear();
  machine.Stream().Push("B");
  console.WaitKey(pending);
  // Entry 0 is "begin", so the first monitor call is entry 1.
  EXPECT_EQ(hooks.calls[1], "monitor 1");
}

TEST_F(WaitKeyTest, KeyUsedByTheKeyboardInstrumentIsNotReturned) {
  hooks.swallow = "X";
  machine.Stream().Push("X");
  machine.Stream().Push("Y");
  std::string pending;
  EXPECT_EQ(console.WaitKey(pending), 'Y');
  EXPECT_EQ(console.LastKey(), "Y");
}

TEST_F(WaitKeyTest, CloseButtonIsHandedToTheHooksWhileWaiting) {
  machine.RequestClose();
  std::string pending;
  // The wait does not return a close by itself; what comes back is the Q that the hook pushed.
  EXPECT_EQ(console.WaitKey(pending), 'Q');
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "close"), 1);
}

// Nobody can type in a headless run, so a wait with an empty stream has to end the program instead
// of hanging.
TEST_F(WaitKeyTest, UsedUpHeadlessRunEndsInTheWait) {
  std::string pending;
  EXPECT_THROW(console.WaitKey(pending), host::ProgramExit);
}

TEST_F(ConsoleTest, HeldKeyIsChangedOnlyAtTheFirstScan) {
  machine.Matrix().Set(Pc98Key::Shift, true);
  console.ScanKeyMatrix();
  EXPECT_TRUE(console.Held(Pc98Key::Shift));
  EXPECT_TRUE(console.Changed(Pc98Key::Shift));
  console.ScanKeyMatrix();
  EXPECT_TRUE(console.Held(Pc98Key::Shift));
  EXPECT_FALSE(console.Changed(Pc98Key::Shift));

  machine.Matrix().Set(Pc98Key::Shift, false);
  console.ScanKeyMatrix();
  EXPECT_FALSE(console.Held(Pc98Key::Shift));
  EXPECT_TRUE(console.Changed(Pc98Key::Shift));
  // Shift is bit 0 of byte 14, and a release marks it just as a press does. Comparing the whole
  // byte also shows that its other seven keys did not change.
  EXPECT_EQ(console.KeyChanged()[14], 0x01);
}

// The scan has a side effect: a caller that prints in another colour must set it again afterwards.
TEST_F(ConsoleTest, ScanSetsTheTextColourWhite) {
  console.SetColourPair(0, kRed);
  console.ScanKeyMatrix();
  EXPECT_EQ(console.Attribute(), host::TextAttribute::Make(kWhite, false));
}

// A clock whose wait lets something happen on the keyboard.
class ActingClock final : public host::Clock {
 public:
  uint64_t Microseconds() const override { return now_; }
  void Delay(uint64_t microseconds) override {
    now_ += microseconds;
    // The time moves on before the callback runs. With no callback set, the clock only counts.
    if (onDelay) onDelay();
  }
  bool Virtual() const override { return true; }
  std::function<void()> onDelay;

 private:
  uint64_t now_ = 0;
};

TEST(ScanKeyMatrixTest, KeySeenInEitherReadCountsAsHeld) {
  auto clock = std::make_unique<ActingClock>();
  // The reference is taken before the clock moves into the machine. It stays valid because only
  // the ownership moves, not the object.
  ActingClock& acting = *clock;
  host::Machine machine(std::move(clock), std::make_unique<host::HeadlessFrontend>());
  Console console(machine);
  machine.Matrix().Set(Pc98Key::Xfer, true);
  // Xfer is let go and Nfer pressed between the two reads.
  acting.onDelay = [&] {
    // Runs inside the scan's delay, so the first read sees only Xfer and the second only Nfer.
    // Both count as held because the two reads are combined.
    machine.Matrix().Set(Pc98Key::Xfer, false);
    machine.Matrix().Set(Pc98Key::Nfer, true);
  };
  console.ScanKeyMatrix();
  EXPECT_TRUE(console.Held(Pc98Key::Xfer));
  EXPECT_TRUE(console.Held(Pc98Key::Nfer));
}

class ReadLineTest : public ::testing::Test {
 protected:
  // Must be called first in each test, since machine and console are empty until then.
  void Type(std::deque<std::string> keys) {
    machine = std::make_unique<host::Machine>(std::make_unique<host::VirtualClock>(),
                                              std::make_unique<TypingFrontend>(std::move(keys)));
    console = std::make_unique<Console>(*machine);
  }
  std::string TextAt(int row, int column, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c)
      s.push_back(static_cast<char>(machine->Text().At(row - 1, c - 1).character));
    return s;
  }
  // Declared before the console that refers to it, and so destroyed after it.
  std::unique_ptr<host::Machine> machine;
  std::unique_ptr<Console> console;
};

TEST_F(ReadLineTest, ThirdLetterBeyondMaxLengthBeeps) {
  Type({"A", "B", "C", "\r"});
  console->Locate(1010);
  std::string text, endKey;
  console->ReadLine(2, text, endKey);
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(endKey, "\r");
  EXPECT_EQ(machine->BeepCount(), 1);
  EXPECT_EQ(TextAt(10, 10, 3), "AB ");
}

TEST_F(ReadLineTest, EditsTheGivenTextWithBackspace) {
  // Two backspaces empty "ab" and the third beeps. ESC ends the line with the edited text kept,
  // not the old one restored.
  Type({"\b", "\b", "\b", "x", "\x1b"});
  console->Locate(501);
  std::string text = "ab", endKey;
  console->ReadLine(8, text, endKey);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(endKey, "\x1b");
  EXPECT_EQ(machine->BeepCount(), 1);  // backspace on the empty text
  EXPECT_EQ(TextAt(5, 1, 3), "x  ");
}

TEST_F(ReadLineTest, CursorKeysEndTheLineAndOthersAreIgnored) {
  // Tab and key 59 neither add a letter nor end the line; key 80 ends it and is handed back in
  // endKey.
  Type({"\t", ExtendedKey(59), "k", ExtendedKey(80)});
  console->Locate(501);
  std::string text, endKey;
  console->ReadLine(8, text, endKey);
  EXPECT_EQ(text, "k");
  EXPECT_EQ(endKey, ExtendedKey(80));
}

TEST_F(ReadLineTest, KeysTypedBeforeTheLineAreDropped) {
  Type({"n", "\r"});
  // These two are queued before ReadLine starts and are discarded. The "n" and RETURN arrive only
  // when the machine is pumped, so they survive.
  machine->Stream().Push("o");
  machine->Stream().Push("o");
  std::string text, endKey;
  console->ReadLine(8, text, endKey);
  EXPECT_EQ(text, "n");
}

TEST_F(ReadLineTest, ReadCharWaitsForOneKey) {
  Type({"q", "r"});
  EXPECT_EQ(console->ReadChar(), "q");
}

TEST_F(ConsoleTest, SleepEndsOnAKeyThatStaysQueued) {
  machine.Stream().Push("K");
  console.Sleep(6);
  // The queued key cuts the six seconds short but is only looked at, so the next read still
  // returns it.
  EXPECT_LT(machine.Microseconds(), 1000000u);
  EXPECT_EQ(console.ReadKeyNoWait(), "K");
  EXPECT_EQ(console.ReadKeyNoWait(), "");
}

TEST_F(ConsoleTest, SleepWaitsTheSeconds) {
  console.Sleep(2);
  EXPECT_GE(machine.Microseconds(), 2000000u);
  // The upper limit leaves a tenth of a second for the last polling step to overshoot.
  EXPECT_LT(machine.Microseconds(), 2100000u);
  EXPECT_DOUBLE_EQ(console.SecondsSinceMidnight(), machine.SecondsSinceMidnight());
}

TEST_F(ConsoleTest, BeepAndIoWaitGoToTheMachine) {
  console.Beep();
  // Printing the bell character beeps as well, which makes two with the call above.
  console.Print("\a");
  EXPECT_EQ(machine.BeepCount(), 2);
  const uint64_t before = machine.Microseconds();
  console.IoWait();
  EXPECT_GT(machine.Microseconds(), before);
}

TEST(SjisTest, AsciiStaysAndKanaTakesTwoBytes) {
  EXPECT_EQ(Sjis("TAVLO v2.0"), "TAVLO v2.0");
  // The kana becomes lead byte 82h and trail byte A0h, so its length in bytes differs from the
  // UTF-8 form's three.
  EXPECT_EQ(Sjis("あ"), "\x82\xa0");
}

}  // namespace
}  // namespace tavlo::console
