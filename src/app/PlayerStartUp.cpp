#include "app/PlayerStartUp.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/FileSystem.h"
#include "host/PlayerProtocol.h"

namespace tavlo::app {

namespace {

constexpr uint16_t kSongPath = host::PlayerProtocol::Service::kSongPath;
constexpr uint16_t kColours = host::PlayerProtocol::Service::kColours;
constexpr size_t kLongestSongPath = host::PlayerProtocol::kSongPathLength - 1;

// Where a header keeps the name of the song's GSD file.
struct NameField {
  size_t offset;
  size_t length;
};
constexpr NameField kRcpGsdName{470, 12};
constexpr NameField kG36GsdName{0x298, 16};  // port A's; port B's follows at 2A8h
static_assert(kG36GsdName.offset + kG36GsdName.length <= kSongStartBytes);

constexpr std::string_view kRcpSignature = "RCM-PC98V2.0(C)COME ON MUSIC";
constexpr std::string_view kG36Signature = "COME ON MUSIC RECOMPOSER RCP3.0";

bool EndsWithInAnyCase(std::string_view text, std::string_view upperSuffix) {
  if (text.size() < upperSuffix.size()) return false;
  text.remove_prefix(text.size() - upperSuffix.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != upperSuffix[i]) return false;
  return true;
}

// The sequencer's songs by the last three characters of their path, in
// either case (a song copied to this host is as often "song.rcp"), with
// the header layout their name stands for.
std::optional<NameField> SequencerSongField(const std::string& songPath) {
  if (EndsWithInAnyCase(songPath, "RCP") || EndsWithInAnyCase(songPath, "R36")) return kRcpGsdName;
  if (EndsWithInAnyCase(songPath, "G36") || EndsWithInAnyCase(songPath, "G18")) return kG36GsdName;
  return std::nullopt;
}

// The GSD name the header of a sequencer song gives, as it stands (padding
// and all), or nothing when the file ends inside it. The signature, which
// the player goes by too, tells the layout before the name does.
std::optional<std::string> HeaderGsdName(const std::string& songPath, std::string_view songStart) {
  std::optional<NameField> field = SequencerSongField(songPath);
  if (!field) return std::nullopt;
  if (songStart.starts_with(kRcpSignature)) field = kRcpGsdName;
  if (songStart.starts_with(kG36Signature)) field = kG36GsdName;
  if (songStart.size() < field->offset + field->length) return std::nullopt;
  return std::string(songStart.substr(field->offset, field->length));
}

}  // namespace

std::string SongGsdBase(const std::string& songPath, const std::optional<std::string>& songStart) {
  std::string base = songPath;
  if (std::optional<std::string> name =
          songStart ? HeaderGsdName(songPath, *songStart) : std::nullopt;
      name && !name->empty() && (*name)[0] != '\0' && (*name)[0] != ' ') {
    name->resize(std::min(name->find('\0'), name->size()));
    while (name->back() == ' ') name->pop_back();
    if (name->find('/') == std::string::npos) {
      const size_t slash = songPath.rfind('/');
      base = (slash == std::string::npos ? std::string() : songPath.substr(0, slash + 1)) + *name;
    }
  }
  const size_t lastElement = base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1;
  if (const size_t dot = base.find('.', lastElement); dot != std::string::npos) base.resize(dot);
  return base;
}

void PlayerStartUp(console::Console& console, midi::ResidentPlayer& player, SongTakeover takeover) {
  takeover.lastKey = console::Console::KeyText(console::Key::F4);

  takeover.songPath.clear();
  if (const auto address = player.Call(kSongPath, 0)) {
    for (size_t i = 0; i < kLongestSongPath; ++i) {
      const uint8_t b = player.Calls().ReadByte(*address, i);
      if (b == 0) break;
      takeover.songPath.push_back(static_cast<char>(b));
    }
  }
  if (!takeover.songPath.empty()) {
    std::optional<std::string> songStart;
    if (SequencerSongField(takeover.songPath))
      songStart = host::ReadBytesAt(takeover.songPath, 0, kSongStartBytes);
    takeover.basePath = SongGsdBase(takeover.songPath, songStart);
    if (takeover.loadGsdQuietly) takeover.loadGsdQuietly(takeover.basePath);
  }

  const auto colours = player.Call(kColours, kColours);
  if (!colours) return;
  for (int i = 0; i < 16; ++i) {
    console.SetColour(player.Calls().ReadByte(*colours, static_cast<size_t>(i)) % 8);
    console.LocateRowColumn(9 + i, 4);
    console.Print("|");
  }
}

}  // namespace tavlo::app
