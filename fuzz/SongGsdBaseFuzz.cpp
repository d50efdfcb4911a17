// The GSD name a sequencer song's header gives: the first byte picks the
// song's path, the rest stands for the file's first bytes. Whatever the
// header holds, the base name stays in the song's folder, and a song of
// another kind keeps its own name.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "app/PlayerStartUp.h"

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kSongs[] = {"/music/SONG.RCP", "/music/song.r36", "/music/SONG.G36",
                                       "/music/song.g18", "SONG.RCP",        "/music/tune.mid"};
  if (size == 0) return 0;
  const std::string song = kSongs[data[0] % std::size(kSongs)];
  const std::string start(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string base = app::SongGsdBase(song, start);

  if (song.ends_with(".mid") && base != "/music/tune") __builtin_trap();
  const size_t slash = song.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : song.substr(0, slash + 1);
  if (!base.starts_with(folder)) __builtin_trap();
  const std::string name = base.substr(folder.size());
  if (name.find_first_of(std::string("/.\0", 3)) != std::string::npos) __builtin_trap();
  if (!name.empty() && name.front() == ' ') __builtin_trap();
  return 0;
}
