/*
 * Checks ReadSong and SongClock on songs whose right answers are known beforehand. Files are put
 * together from the byte helpers, read into a Song and compared by ticks, event bytes and header
 * values; damaged ones have to fail with an exact reason. The clock tests lay a SongClock over a
 * Song, once read from a file and once filled in by hand, and ask it for times, ticks, tempos and
 * bars.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SongBytes.h"
#include "player/SongClock.h"
#include "player/SongReader.h"

namespace tavlo::player {
namespace {

using namespace testing;

// Events hold an offset and a length into the song's shared bytes, so their bytes are cut out here
// in event order.
std::vector<Bytes> EventBytes(const player::Song& song) {
  std::vector<Bytes> out;
  for (const SongEvent& e : song.events)
    out.emplace_back(song.bytes.begin() + e.offset, song.bytes.begin() + e.offset + e.length);
  return out;
}

// The third track's events at tick 240 come after the second's at the same tick, because equal
// ticks keep the order of the tracks. The running-status pair 40 50 comes out as 90 40 50, the
// exclusive loses its length byte, and the F7 escape loses both its F7 and its length, leaving F8.
TEST(SongReader, MergesTracksInTimeOrderWithRunningStatusWrittenOut) {
  const Bytes file =
      SongFile(1, 480,
               {Track({{0, Name("Opening")}, {0, Tempo(400000)}, {960, Tempo(600000)}}),
                Track({{0, Name("Piano")},
                       {0, {0x90, 0x3C, 0x64}},
                       {240, {0x40, 0x50}},  // running status
                       {240, {0x80, 0x3C, 0x00}}}),
                Track({{0, Meta(0x21, {0x01})},
                       {240, {0xC1, 0x05}},
                       {0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
                       {0, {0xF7, 0x01, 0xF8}}})});
  std::string error;
  const auto song = ReadSong(file, error);
  ASSERT_TRUE(song) << error;
  EXPECT_EQ(song->title, "Opening");
  EXPECT_EQ(song->ticksPerQuarter, 480u);
  EXPECT_EQ(song->trackCount, 3);
  ASSERT_EQ(song->tempos.size(), 2u);
  EXPECT_EQ(song->tempos[1].tick, 960u);
  // The last event is at tick 480, but the tempo track ends at 960, and the later end counts.
  EXPECT_EQ(song->endTick, 960u);
  const std::vector<Bytes> expected{
      {0x90, 0x3C, 0x64}, {0x90, 0x40, 0x50}, {0xC1, 0x05}, {0xF0, 0x7E, 0x7F, 0xF7}, {0xF8},
      {0x80, 0x3C, 0x00}};
  EXPECT_EQ(EventBytes(*song), expected);
  const std::vector<uint32_t> ticks{0, 240, 240, 240, 240, 480};
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(song->events[i].tick, ticks[i]) << i;
  // The port meta puts the third track on port B; the others stay on A.
  EXPECT_EQ(song->events[1].port, SongPort::A);
  EXPECT_EQ(song->events[2].port, SongPort::B);
  EXPECT_EQ(song->events[3].kind, SongEventKind::Exclusive);
  EXPECT_EQ(song->events[4].kind, SongEventKind::Escape);
}

// Tracks of many events with deltas of 0 to 3 ticks, so that equal ticks
// meet across tracks all the time: the song holds every event once, in the
// order of a stable sort by tick of the tracks one after another, in storage
// taken once at its size.
TEST(SongReader, MergesManyTracksAsAStableSortWouldInStorageOfItsSize) {
  for (const int trackCount : {1, 2, 7, 40}) {
    // A fixed seed for each track count makes a failure repeat with the same file. The draws use
    // the high half of the state, since the low bits of such a generator repeat after short
    // periods.
    uint32_t seed = 12345u + static_cast<uint32_t>(trackCount);
    const auto random = [&seed](uint32_t below) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % below;
    };
    struct Expected {
      uint32_t tick;
      Bytes bytes;
    };
    std::vector<Expected> expected;
    Bytes file = Header(1, static_cast<uint16_t>(trackCount), 96);
    for (int track = 0; track < trackCount; ++track) {
      Bytes body;
      uint32_t tick = 0;
      const uint32_t events = 50 + random(200);
      for (uint32_t i = 0; i < events; ++i) {
        const uint32_t delta = random(4);
        tick += delta;
        Append(body, VariableLength(delta));
        Bytes event;
        switch (random(4)) {
          case 0:
            event = {static_cast<uint8_t>(0xC0 | track % 16), static_cast<uint8_t>(random(128))};
            break;
          case 1:
            event = {0xF0, 0x02, static_cast<uint8_t>(track), 0xF7};
            break;
          case 2:  // a text event: no event of the song, but its delta counts
            Append(body, Meta(0x01, {'x'}));
            continue;
          default:
            // Tracks 16 apart share a channel, so the track number also goes into the second data
            // byte to tell their notes apart; i % 128 keeps the first one below 80h.
            event = {static_cast<uint8_t>(0x90 | track % 16), static_cast<uint8_t>(i % 128),
                     static_cast<uint8_t>(track)};
            break;
        }
        Append(body, event);
        if (event[0] == 0xF0) event.erase(event.begin() + 1);  // the length is not sent
        expected.push_back({tick, event});
      }
      Append(body, {0x00, 0xFF, 0x2F, 0x00});
      Append(file, Chunk("MTrk", body));
    }
    // The list was filled track by track, so a stable sort leaves events of equal ticks in track
    // order, and within a track in file order. A plain sort could swap them.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.tick < b.tick; });

    std::string error;
    const auto song = ReadSong(file, error);
    ASSERT_TRUE(song) << error;
    const std::vector<Bytes> bytes = EventBytes(*song);
    ASSERT_EQ(bytes.size(), expected.size()) << trackCount << " tracks";
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(song->events[i].tick, expected[i].tick) << trackCount << " tracks, event " << i;
      ASSERT_EQ(bytes[i], expected[i].bytes) << trackCount << " tracks, event " << i;
    }
    EXPECT_EQ(song->events.capacity(), song->events.size());
    EXPECT_EQ(song->bytes.capacity(), song->bytes.size());
  }
}

TEST(SongReader, SkipsChunksOfOtherTypesAndReadsSmpteDivision) {
  Bytes file = Header(0, 1, 0xE728);  // -25 frames per second, 40 ticks per frame
  Append(file, Chunk("XYZW", {1, 2, 3}));
  Append(file, Track({{0, {0x90, 0x3C, 0x64}}}));
  std::string error;
  const auto song = ReadSong(file, error);
  ASSERT_TRUE(song) << error;
  EXPECT_EQ(song->framesPerSecond, 25);
  EXPECT_EQ(song->ticksPerFrame, 40);
  EXPECT_EQ(song->events.size(), 1u);
}

// Each file has to give no song and exactly its reason, so a change of wording in the reader must
// be made here too. The reasons count tracks from 1.
TEST(SongReader, DamagedFilesGiveTheirReason) {
  const Bytes good = SongFile(0, 96, {Track({{0, {0x90, 0x3C, 0x64}}})});
  Bytes truncatedChunk(good.begin(), good.end() - 3);
  Bytes lengthPastEnd = good;
  // The header chunk takes 14 bytes, and the length ends 7 bytes into the track chunk. The track's
  // body is 8 bytes long, so 40h claims 64.
  lengthPastEnd[14 + 7] = 0x40;  // the track's length, low byte
  Bytes fiveByteNumber = Header(0, 1, 96);
  // Four bytes with the top bit set ask for a fifth. VariableLength would write five bytes only
  // from 2^28 up, so these are given by hand.
  Append(fiveByteNumber, Chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}));
  Bytes hugeTrackCount = good;
  hugeTrackCount[10] = 0xFF;
  hugeTrackCount[11] = 0xFF;
  Bytes noStatus = Header(0, 1, 96);
  Append(noStatus, Chunk("MTrk", {0x00, 0x3C, 0x64}));
  Bytes eventPastTrack = Header(0, 1, 96);
  Append(eventPastTrack, Chunk("MTrk", {0x00, 0xF0, 0x10, 0x41}));
  Bytes statusInData = Header(0, 1, 96);
  Append(statusInData, Chunk("MTrk", {0x00, 0x90, 0x3C, 0x90}));
  Bytes systemInTrack = Header(0, 1, 96);
  Append(systemInTrack, Chunk("MTrk", {0x00, 0xF2, 0x00, 0x00}));
  Bytes metaCut = Header(0, 1, 96);
  Append(metaCut, Chunk("MTrk", {0x00, 0xFF}));

  const struct {
    const char* what;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"empty", {}, "no MThd header"},
      {"other file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, "no MThd header"},
      {"short header", Bytes(good.begin(), good.begin() + 12), "a header chunk of a wrong length"},
      {"truncated chunk", truncatedChunk, "a chunk length past the end of the file"},
      {"length past the end", lengthPastEnd, "a chunk length past the end of the file"},
      {"five-byte number", fiveByteNumber,
       "track 1: a variable-length number longer than four bytes"},
      {"huge track count", hugeTrackCount, "65535 tracks announced, 1 found"},
      {"zero division", SongFile(0, 0, {Track({})}), "a division of zero"},
      {"bad SMPTE rate", SongFile(0, 0xE528, {Track({})}),
       "an SMPTE division of a rate it cannot have"},
      {"format 2", SongFile(2, 96, {Track({})}), "format 2, only formats 0 and 1 are played"},
      {"no tracks", Header(1, 0, 96), "no tracks"},
      {"running status with no status", noStatus,
       "track 1: running status with no status before it"},
      {"event past the track", eventPastTrack,
       "track 1: an event length past the end of the track"},
      {"status inside a message", statusInData, "track 1: a status byte where a data byte belongs"},
      {"system message in a track", systemInTrack, "track 1: status byte F2h inside a track"},
      {"cut meta event", metaCut, "track 1: ends inside an event"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadSong(c.file, error)) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
  }
}

// At 480 ticks a quarter, 4/4 bars take 1920 ticks, so bar 3 starts at 3840. From there 3/4 bars
// take 1440: bar 4 at 5280, bar 5 at 6720. The 6/8 signature comes at 7200, 480 ticks into bar 5,
// and opens bar 6 there; its bars take 6 * 240 = 1440 ticks, so bar 7 starts at 8640.
TEST(SongClock, FollowsTheTempoMapAndCountsBars) {
  const Bytes file =
      SongFile(1, 480,
               {Track({{0, Tempo(500000)},
                       {0, Meta(0x58, {4, 2, 24, 8})},
                       {1920 * 2, Tempo(250000)},       // bar 3 at twice the speed
                       {0, Meta(0x58, {3, 2, 24, 8})},  // bars of three quarters from bar 3
                       {1440 * 2 + 480, Meta(0x58, {6, 3, 24, 8})}})});  // inside bar 5: a new bar
  std::string error;
  const auto song = ReadSong(file, error);
  ASSERT_TRUE(song) << error;
  const SongClock clock(*song);
  EXPECT_EQ(clock.Microseconds(0), 0u);
  EXPECT_EQ(clock.Microseconds(1), 1041u);  // 500000 / 480, truncated
  // Eight quarters of 500000 make 4 seconds; the next quarter, at the new tempo, adds only 250000.
  EXPECT_EQ(clock.Microseconds(3840), 4000000u);
  EXPECT_EQ(clock.Microseconds(3840 + 480), 4250000u);
  EXPECT_EQ(clock.TickAt(4250000), 3840u + 480);
  // Tick 1 starts at 1041.67 and tick 2 at 2083.33, so 1042 still lies in tick 1.
  EXPECT_EQ(clock.TickAt(1042), 1u);
  EXPECT_EQ(clock.Tempo(0), 120);
  EXPECT_EQ(clock.Tempo(3840), 240);
  const struct {
    uint32_t tick;
    int bar;
  } bars[] = {{0, 1},           {1919, 1},        {1920, 2},        {3840, 3},
              {3840 + 1440, 4}, {3840 + 2880, 5}, {3840 + 3360, 6}, {3840 + 3360 + 1440, 7}};
  for (const auto& b : bars) EXPECT_EQ(clock.Bar(b.tick), b.bar) << b.tick;
}

TEST(SongClock, SmpteTicksAreFixedTimes) {
  player::Song song;
  song.framesPerSecond = 25;
  song.ticksPerFrame = 40;
  EXPECT_EQ(SongClock(song).Microseconds(1000), 1000000u);
  song.framesPerSecond = 29;  // 29.97 frames per second
  song.ticksPerFrame = 1;
  // At 30000/1001 frames per second, 30000 frames last 1001 seconds; a plain 29 would give about
  // 1034.
  EXPECT_EQ(SongClock(song).Microseconds(30000), 1001000000u);
}

}  // namespace
}  // namespace tavlo::player
