#include "midi/ResidentPlayer.h"

#include <algorithm>
#include <string>

namespace tavlo::midi {

namespace {

namespace Service = host::PlayerProtocol::Service;
constexpr uint16_t kPause = Service::kPause;
constexpr uint16_t kVolume = Service::kVolume;
constexpr uint16_t kVolumeQuery = Service::kVolumeQuery;
constexpr uint16_t kBar = Service::kBar;
constexpr uint16_t kTempo = Service::kTempo;
constexpr uint16_t kInterface = Service::kInterface;
constexpr uint16_t kTitle = Service::kTitle;
constexpr int kShortTitle = 30, kLongTitle = 66;
constexpr int kStatusWidth = 76;  // "HexDump:" and the longest echoed text

}  // namespace

ResidentPlayer::ResidentPlayer(console::Console& console, PlayerCalls& calls)
    : console_(console), calls_(calls) {}

void ResidentPlayer::Start() {
  wasResident_ = calls_.Resident();
  versionWord_ = wasResident_ ? calls_.VersionWord() : 0;
  noPlayerOrPaused = wasResident_ ? 0 : 1;
  songGeneration_ = calls_.SongGeneration();
}

bool ResidentPlayer::FindAgain() {
  if (calls_.Resident()) return true;
  if (!wasResident_ || !calls_.LookAgain()) return false;
  const auto state = calls_.State();
  noPlayerOrPaused = state && state->paused ? 1 : 0;
  StatusLine(console::kGreen, "KEBRI is back: messages are sent through it.");
  return true;
}

void ResidentPlayer::TakeNewSong() {
  songGeneration_ = calls_.SongGeneration();
  const auto state = calls_.State();
  noPlayerOrPaused = state && state->paused ? 1 : 0;
  console_.LocateRowColumn(1, 74);
  console_.SetColourPair(0, noPlayerOrPaused ? console::kRed : console::kBlue);
  console_.Print(noPlayerOrPaused ? "pause" : "     ");
  console_.SetColour(console::kWhite);
}

std::optional<uint16_t> ResidentPlayer::Call(uint16_t ax, uint16_t dx) {
  // Pausing or setting the volume changes what the questions answer.
  if (ax == kPause || (ax == kVolume && dx != kVolumeQuery))
    for (Answer& remembered : answers_) remembered.valid = false;
  const auto answer = calls_.CallPlayer(ax, dx);
  if (!answer && !calls_.Resident()) ReportGone();
  return answer;
}

std::optional<uint16_t> ResidentPlayer::Ask(uint16_t ax, uint16_t dx) {
  const uint64_t now = console_.Machine().Microseconds();
  for (Answer& answer : answers_) {
    if (!answer.valid || answer.ax != ax || answer.dx != dx) continue;
    if (now - answer.at < kAnswerMicroseconds) return answer.value;
    answer.valid = false;
  }
  const auto value = Call(ax, dx);
  if (!value) return value;
  // The oldest answer makes room.
  Answer* slot = &answers_[0];
  for (Answer& answer : answers_)
    if (!answer.valid || answer.at < slot->at) slot = &answer;
  *slot = {ax, dx, *value, now, true};
  return value;
}

// What the player keeps is outside input: a bar or tempo of 0, or a volume
// past 100, is no value (a forged segment, a faulty player).
std::optional<uint16_t> ResidentPlayer::Bar() {
  const auto state = calls_.State();
  const auto bar = state ? std::optional<uint16_t>(state->bar) : Ask(kBar, 0);
  return bar && *bar > 0 && *bar < 0x8000 ? bar : std::nullopt;
}

std::optional<uint16_t> ResidentPlayer::Tempo() {
  const auto state = calls_.State();
  const auto tempo = state ? std::optional<uint16_t>(state->tempo) : Ask(kTempo, 0);
  return tempo && *tempo > 0 && *tempo < 0x8000 ? tempo : std::nullopt;
}

std::optional<uint16_t> ResidentPlayer::Volume() {
  const auto state = calls_.State();
  const auto volume = state ? std::optional<uint16_t>(state->volume) : Ask(kVolume, kVolumeQuery);
  return volume && *volume <= kLargestVolume ? volume : std::nullopt;
}

// A player that has ended takes nothing: the editor's messages are dropped
// (its own port was never opened beside the player) and row 25 says so.
void ResidentPlayer::ReportGone() {
  noPlayerOrPaused = 1;
  if (!wasResident_) return;
  StatusLine(console::kRed, "KEBRI has ended: messages are not sent.");
}

void ResidentPlayer::StatusLine(int colour, std::string text) {
  console_.SetColour(colour);
  console_.LocateRowColumn(25, 2);
  text.resize(kStatusWidth, ' ');
  console_.Print(text);
  console_.SetColour(console::kWhite);
}

void ResidentPlayer::SetVolume(int percent) {
  if (!FindAgain()) {
    ReportGone();
    return;
  }
  if (Call(kVolume, static_cast<uint16_t>(percent))) lastVolume = percent;
}

// The player takes at most 45 bytes at a time and needs a moment for each;
// a longer message (a drum bulk) is sent with the song held so that its
// chunks do not interleave with the song's own messages.
void ResidentPlayer::SendThroughPlayer(std::span<const uint8_t> bytes) {
  if (!FindAgain()) {
    ReportGone();
    return;
  }
  const bool longMessage = bytes.size() > kChunkLength;
  if (longMessage && !Call(kPause, 1)) return;
  while (!bytes.empty()) {
    const auto chunk = bytes.first(std::min(bytes.size(), kChunkLength));
    if (!calls_.SendThrough(chunk)) {
      if (!calls_.Resident()) ReportGone();
      return;
    }
    for (size_t i = 0; i <= chunk.size(); ++i) console_.IoWait();
    bytes = bytes.subspan(chunk.size());
  }
  // A song the user paused stays paused.
  if (longMessage && noPlayerOrPaused == 0) Call(kPause, 0);
}

void ResidentPlayer::TogglePause() {
  if (!FindAgain()) return;
  console_.Beep();
  if (noPlayerOrPaused == 1) {
    Call(kPause, 0);
    noPlayerOrPaused = 0;
    console_.LocateRowColumn(1, 74);
    console_.SetColourPair(0, console::kBlue);
    console_.Print("     ");
    return;
  }
  const auto answer = Call(kVolume, kVolumeQuery);
  // A volume the player cannot have is taken as its highest: the fade
  // stays as short as it can be.
  const int volume = answer ? std::clamp(Signed(*answer), 0, int{kLargestVolume}) : 0;
  if (volume > 0) {
    // A player held up past a call's patience ends the fade: each further
    // step would wait as long again.
    for (int level = volume; level >= 0; level -= kFadeStep) {
      if (!Call(kVolume, static_cast<uint16_t>(level))) break;
      for (int i = 0; i < kFadeWaits; ++i) console_.IoWait();
    }
  }
  Call(kPause, 1);
  noPlayerOrPaused = 1;
  // The next continue plays at the old volume.
  if (volume > 0) Call(kVolume, static_cast<uint16_t>(volume));
  console_.LocateRowColumn(1, 74);
  console_.SetColourPair(0, console::kRed);
  console_.Print("pause");
}

void ResidentPlayer::ShowPlayerLine() {
  if (!calls_.Resident()) return;
  console_.LocateRowColumn(6, 53);
  console_.SetColour(console::kGreen);
  console_.Print("on KEBRI Ver ");
  console_.PrintNumber(versionWord_ >> 12);
  console_.Print(".");
  console_.PrintNumber((versionWord_ >> 8) & 0x0F);
  console_.Print(std::string(1, static_cast<char>(versionWord_ & 0xFF)));
  const auto interface = Call(kInterface, 0);
  console_.Print("  /I");
  // One digit: a number past 9 is no interface a player has.
  console_.Print(
      std::string(1, static_cast<char>('0' + (interface ? std::min(*interface & 0xFF, 9) : 0))));

  if (!Above(PlayerVersion::kSendThrough)) return;
  const bool longTitle = Above(PlayerVersion::kLongTitle);
  if (!longTitle) console_.FilledBox(448, 0, 504, 15, 4);
  const auto title = Call(kTitle, 0);
  if (!title) return;
  std::string text = " BGM : ";
  for (int i = 0; i < (longTitle ? kLongTitle : kShortTitle); ++i)
    text.push_back(static_cast<char>(calls_.ReadByte(*title, static_cast<size_t>(i))));
  console_.LocateRowColumn(1, 1);
  console_.SetColourPair(0, 0);
  console_.Print(text);
}

}  // namespace tavlo::midi
