#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "console/Console.h"
#include "host/PlayerProtocol.h"
#include "midi/PlayerLink.h"
#include "midi/PlayerService.h"

namespace tavlo::midi {

// The version words the editor's features depend on.
namespace PlayerVersion = host::PlayerProtocol::Version;

// The editor's side of the link to the resident player: sending through
// it, the pause with its fade, the master volume, the player line, and the
// state the rest of the editor reads (noPlayerOrPaused, lastVolume).
class ResidentPlayer final : public PlayerService {
 public:
  // Messages longer than this are sent with the song paused, in chunks of it.
  static constexpr size_t kChunkLength = 45;
  static constexpr int kFadeStep = 7;
  static constexpr int kFadeWaits = 46;  // IoWaits per fade step

  ResidentPlayer(console::Console& console, PlayerCalls& calls);

  // After the player was looked for: what it offers, and noPlayerOrPaused.
  void Start();
  // Whether a player is there; after one that was there at the start has
  // ended, it is looked for again (a few times a second at most), and row
  // 25 says when one is back.
  bool FindAgain();
  // Another song than the one the editor took over: a new kebri, or the
  // player's next song. TakeNewSong takes it as the current one.
  bool NewSong() const { return wasResident_ && calls_.SongGeneration() != songGeneration_; }
  void TakeNewSong();
  bool Resident() const { return calls_.Resident(); }
  // The version word found at start (0 without a player); it stays when the
  // player goes, so the editor's layout does not change under the user.
  uint16_t VersionWord() const { return versionWord_; }
  bool Above(uint16_t limit) const { return versionWord_ > limit; }
  int Ports() const { return versionWord_ >= PlayerVersion::kTwoPorts ? 2 : 1; }

  // PlayerService.
  bool TakesMessages() const override { return Above(PlayerVersion::kSendThrough); }
  // Sets the player's volume; the monitor takes the percent as seen.
  void SetVolume(int percent) override;
  void SendBytes(std::span<const uint8_t> bytes) override { SendThroughPlayer(bytes); }

  void SendThroughPlayer(std::span<const uint8_t> bytes);
  // ESC and the end of the song: pause with a fade-out, or continue.
  void TogglePause();
  // Version, interface and title on the main screen.
  void ShowPlayerLine();

  // One service call; nullopt when the player did not answer, and then, if
  // it has gone, the editor hears of it once (noPlayerOrPaused becomes 1).
  std::optional<uint16_t> Call(uint16_t ax, uint16_t dx);
  // A question whose answer changes only with the song's time (bar, tempo,
  // volume): asked again within kAnswerMicroseconds, the last answer
  // stands. The monitor's two passes of one key-wait cycle ask once.
  static constexpr uint64_t kAnswerMicroseconds = 2000;
  std::optional<uint16_t> Ask(uint16_t ax, uint16_t dx);
  // The song's bar and tempo and the player's volume (percent): read in the
  // segment where the player keeps them, else asked; nullopt for a value
  // out of its range.
  std::optional<uint16_t> Bar();
  std::optional<uint16_t> Tempo();
  std::optional<uint16_t> Volume();
  // The player's answer as a signed 16-bit number (the volume query).
  static int Signed(uint16_t ax) { return static_cast<int16_t>(ax); }
  PlayerCalls& Calls() { return calls_; }

  int noPlayerOrPaused = 0;
  // The player's volume (percent) last shown or set; none before the
  // monitor's first pass reads and shows it, a player at 0 % too.
  int lastVolume = -1;

 private:
  void ReportGone();
  void StatusLine(int colour, std::string text);
  static constexpr uint16_t kLargestVolume = 100;

  console::Console& console_;
  PlayerCalls& calls_;
  uint16_t versionWord_ = 0;
  bool wasResident_ = false;
  uint32_t songGeneration_ = 0;
  struct Answer {
    uint16_t ax = 0, dx = 0, value = 0;
    uint64_t at = 0;
    bool valid = false;
  };
  std::array<Answer, 3> answers_{};
};

}  // namespace tavlo::midi
