#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/PlayerStartUp.h"

namespace tavlo::app {
namespace {

TEST(SongGsdBase, NamesTheGsdFileOfTheSong) {
  const std::string header12 = std::string("OTHER.GSD") + std::string(3, ' ');
  const struct {
    const char* song;
    std::optional<std::string> header;
    const char* base;
  } cases[] = {
      {"/music/tune.mid", std::nullopt, "/music/tune"},
      {"/music/tune", std::nullopt, "/music/tune"},                // no "." is kept whole
      {"/music.old/tune", std::nullopt, "/music.old/tune"},        // a folder's "." stays
      {"/music.old/tune.a.mid", std::nullopt, "/music.old/tune"},  // the first "." of the name
      {"/music/SONG.RCP", header12, "/music/OTHER"},
      {"/music/SONG.RCP", " OTHER.GSD  ", "/music/SONG"},         // a space names none
      {"/music/SONG.RCP", std::string(12, '\0'), "/music/SONG"},  // nor a zero byte
      {"/music/song.rcp", header12, "/music/OTHER"},              // in either case
      {"/music/SONG.R36", header12, "/music/SONG"},               // only RCP songs
      {"SONG.RCP", header12, "OTHER"},                            // no folder
      {"/music/SONG.RCP", std::string("NAME\0.GSD   ", 12), "/music/NAME"},
      {"/music/SONG.RCP", "../../x.GSD ", "/music/SONG"},  // a name leading out is not taken
      {"/music/SONG.RCP", std::string(), "/music/SONG"},   // a file shorter than its header
  };
  for (const auto& c : cases)
    EXPECT_EQ(SongGsdBase(c.song, c.header), c.base) << c.song << " / " << c.header.value_or("-");
}

}  // namespace
}  // namespace tavlo::app
