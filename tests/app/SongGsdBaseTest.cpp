#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/PlayerStartUp.h"

namespace tavlo::app {
namespace {

// The first bytes of a song in the sequencer's first layout (RCP, R36),
// its GSD name at 1D6h; with signature false the file lacks its signature.
std::string RcpStart(const std::string& gsd, bool signature = true) {
  std::string bytes(kSongStartBytes, '\0');
  if (signature) bytes.replace(0, 32, "RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0", 32);
  bytes.replace(0x1D6, gsd.size(), gsd);
  return bytes;
}

// The later layout (G18, G36): port A's GSD name at 298h, port B's at 2A8h.
std::string G36Start(const std::string& portA, const std::string& portB = "PORTB.GSD") {
  std::string bytes(kSongStartBytes + 0x10, '\0');
  bytes.replace(0, 32, "COME ON MUSIC RECOMPOSER RCP3.0\0", 32);
  bytes.replace(0x298, portA.size(), portA);
  bytes.replace(0x2A8, portB.size(), portB);
  return bytes.substr(0, kSongStartBytes);  // as much as the start-up reads
}

TEST(SongGsdBase, NamesTheGsdFileOfTheSong) {
  const std::string other = RcpStart("OTHER.GSD   ");
  const struct {
    const char* song;
    std::optional<std::string> start;
    const char* base;
  } cases[] = {
      {"/music/tune.mid", std::nullopt, "/music/tune"},
      {"/music/tune", std::nullopt, "/music/tune"},                // no "." is kept whole
      {"/music.old/tune", std::nullopt, "/music.old/tune"},        // a folder's "." stays
      {"/music.old/tune.a.mid", std::nullopt, "/music.old/tune"},  // the first "." of the name
      {"/music/tune.mid", G36Start("OTHER.GSD"), "/music/tune"},   // only the sequencer's songs
      {"/music/SONG.RCP", other, "/music/OTHER"},
      {"/music/song.rcp", other, "/music/OTHER"},  // in either case
      {"/music/SONG.R36", other, "/music/OTHER"},
      {"/music/xrcp", other, "/music/OTHER"},  // the last three characters count
      {"SONG.RCP", other, "OTHER"},            // no folder
      {"/music/SONG.RCP", RcpStart(" OTHER.GSD  "), "/music/SONG"},         // a space names none
      {"/music/SONG.R36", RcpStart(std::string(12, ' ')), "/music/SONG"},   // nor blanks
      {"/music/SONG.RCP", RcpStart(std::string(12, '\0')), "/music/SONG"},  // nor a zero byte
      {"/music/SONG.RCP", RcpStart(std::string("NAME\0.GSD   ", 12)), "/music/NAME"},
      {"/music/SONG.RCP", RcpStart("OTHER       "), "/music/OTHER"},      // padding is no name
      {"/music/SONG.RCP", RcpStart("../../x.GSD "), "/music/SONG"},       // a name leading out
      {"/music/SONG.R36", RcpStart("sub/X.GSD"), "/music/SONG"},          // or into a folder
      {"/music/SONG.RCP", RcpStart("OTHER.GSD", false), "/music/OTHER"},  // no signature: by name
      {"/music/SONG.RCP", std::string(), "/music/SONG"},  // a file shorter than its header
      {"/music/SONG.R36", other.substr(0, 0x1D6 + 11), "/music/SONG"},  // ending in the name
      {"/music/SONG.G36", G36Start("PORTA.GSD"), "/music/PORTA"},       // port A's file
      {"/music/song.g18", G36Start("PORTA.GSD"), "/music/PORTA"},
      {"/music/SONG.G36", G36Start("ABCDEFGHIJKLMNOP"), "/music/ABCDEFGHIJKLMNOP"},  // all 16
      {"/music/SONG.G36", G36Start(std::string(16, ' ')), "/music/SONG"},
      {"/music/SONG.G36", G36Start(""), "/music/SONG"},
      {"/music/SONG.G36", G36Start("sub/X.GSD"), "/music/SONG"},
      {"/music/SONG.G36", G36Start("PORTA.GSD").substr(0, 0x2A0), "/music/SONG"},
      {"/music/SONG.RCP", G36Start("PORTA.GSD"), "/music/PORTA"},  // the signature tells
      {"/music/SONG.G36", other, "/music/OTHER"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SongGsdBase(c.song, c.start), c.base) << "case " << &c - cases << ": " << c.song;
}

}  // namespace
}  // namespace tavlo::app
