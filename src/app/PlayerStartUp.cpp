#include "app/PlayerStartUp.h"

#include "host/FileSystem.h"

namespace tavlo::app {

namespace {

constexpr uint16_t kSongPath = 0x0500;
constexpr uint16_t kColours = 0x0800;
constexpr size_t kLongestSongPath = 4095;
constexpr uint64_t kRcpGsdNameOffset = 470;
constexpr size_t kRcpGsdNameLength = 12;

// The sequencer's songs by the last three characters of their path, in
// either case: a song copied to this host is as often "song.rcp".
bool IsRcpSong(const std::string& songPath) {
  if (songPath.size() < 3) return false;
  const std::string_view last = std::string_view(songPath).substr(songPath.size() - 3);
  return (last[0] == 'R' || last[0] == 'r') && (last[1] == 'C' || last[1] == 'c') &&
         (last[2] == 'P' || last[2] == 'p');
}

}  // namespace

std::string SongGsdBase(const std::string& songPath, const std::optional<std::string>& headerName) {
  std::string base = songPath;
  if (IsRcpSong(songPath) && headerName && !headerName->empty() && (*headerName)[0] != '\0' &&
      (*headerName)[0] != ' ') {
    std::string name = headerName->substr(0, headerName->find('\0'));
    if (name.find('/') == std::string::npos) {
      const size_t slash = songPath.rfind('/');
      base = (slash == std::string::npos ? std::string() : songPath.substr(0, slash + 1)) + name;
    }
  }
  const size_t lastElement = base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1;
  if (const size_t dot = base.find('.', lastElement); dot != std::string::npos) base.resize(dot);
  return base;
}

void PlayerStartUp(console::Console& console, midi::ResidentPlayer& player,
                   params::ParameterModel& model, SongTakeover takeover) {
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
    std::optional<std::string> headerName;
    if (IsRcpSong(takeover.songPath))
      headerName = host::ReadBytesAt(takeover.songPath, kRcpGsdNameOffset, kRcpGsdNameLength);
    takeover.basePath = SongGsdBase(takeover.songPath, headerName);
    if (takeover.loadGsdQuietly) takeover.loadGsdQuietly(takeover.basePath);
  }

  model.currentRow = 1;
  const auto colours = player.Call(kColours, kColours);
  if (!colours) return;
  for (int i = 0; i < 16; ++i) {
    console.SetColour(player.Calls().ReadByte(*colours, static_cast<size_t>(i)) % 8);
    console.LocateRowColumn(9 + i, 4);
    console.Print("|");
  }
}

}  // namespace tavlo::app
