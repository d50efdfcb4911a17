/*
 * Builds song files in memory, reads them back and compares the result with messages, times or
 * error texts worked out by hand. Valid songs go through Read, which encodes a header and tracks
 * and hands the bytes to ReadRcpSong. The tests then flatten the Song to text, as whole messages
 * through Played and Hex or as bare note-ons through NoteOns, with a SongClock turning ticks into
 * milliseconds. Damaged songs go straight to ReadRcpSong, because there the error text is the
 * result. Most tests run once per layout against a single expectation, so the two encodings have
 * to play alike.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "RcpBytes.h"
#include "player/SongClock.h"

namespace tavlo::player {
namespace {

using namespace testing;

constexpr RcpLayout kLayouts[] = {RcpLayout::Rcp, RcpLayout::G36};

// An event holds no bytes itself: its offset and length select a run of the song's shared byte
// array.
std::string Hex(const Song& song, const SongEvent& e) {
  std::string text;
  for (uint32_t i = 0; i < e.length; ++i) {
    // Room for a space, two hex digits and the terminating null.
    char pair[4];
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", song.bytes[e.offset + i]);
    text += pair;
  }
  return text;
}

// Every event as "TIME PORT BYTES", the time in milliseconds from the start.
std::vector<std::string> Played(const Song& song) {
  const SongClock clock(song);
  std::vector<std::string> out;
  for (const SongEvent& e : song.events)
    out.push_back(std::to_string(clock.Microseconds(e.tick) / 1000) +
                  (e.port == SongPort::A ? " A " : " B ") + Hex(song, e));
  return out;
}

// Encodes and reads a song that is expected to be valid. A failed read is recorded together with
// the reader's error, and an empty Song goes back, so the caller carries on and fails its own
// comparisons instead of dereferencing nothing.
Song Read(RcpLayout layout, const RcpHeader& header, const std::vector<RcpTrack>& tracks) {
  std::string error;
  auto song = ReadRcpSong(RcpFile(layout, header, tracks), layout, error);
  EXPECT_TRUE(song) << error;
  return song ? *song : Song{};
}

TEST(RcpReader, PlaysEveryCommandAtItsTimeInBothLayouts) {
  for (RcpLayout layout : kLayouts) {
    const RcpSong every = EveryCommandSong(layout);
    const Song song = Read(layout, every.header, every.tracks);
    // The checksum brings the low seven bits of the sum to zero: 40+00+7F+00 is BFh, whose low
    // seven bits are 3Fh, and 80h-3Fh gives 41h. Track channel 01h gives status bytes such as 91h.
    // Ticks last 10 ms up to tick 24, so the first gate of 12 ends at 120 ms. From there they last
    // 5 ms: the next 24 ticks take 120 ms, and the last gate of 10 ends at 360+50 ms.
    const std::vector<std::string> expected{
        "0 A F0 41 10 42 12 40 00 7F 00 41 F7",  // checksum over the address and data
        "0 A F0 41 10 42 12 40 1F 15 02 0A F7",
        "0 A F0 41 10 42 12 40 11 01 64 4A F7",  // the track's channel and second value
        "0 A F0 41 10 42 12 40 01 30 04 0B F7",
        "0 A B1 00 08",
        "0 A C1 10",
        "0 A C1 05",
        "0 A B1 07 64",
        "0 A D1 40",
        "0 A A1 3C 20",
        "0 A E1 00 40",
        "0 A 91 3C 64",
        "120 A 81 3C 00",
        "240 A 91 3E 50",
        "360 A 81 3E 00",
        "360 B 91 40 7F",
        "410 B 81 40 00",
    };
    EXPECT_EQ(Played(song), expected) << static_cast<int>(layout);
    EXPECT_EQ(song.title, "Every Command");
    EXPECT_EQ(song.ticksPerQuarter, 48u);
    // Three notes of 24 ticks each. The 9s in the step field of the comment, F5h and measure end
    // commands must not add to it.
    EXPECT_EQ(song.endTick, 72u);
    ASSERT_EQ(song.tempos.size(), 2u);
    // 60,000,000 microseconds divided by 125 quarters; the tempo command then halves this to
    // 240000.
    EXPECT_EQ(song.tempos[0].microsecondsPerQuarter, 480000u);
    EXPECT_EQ(song.tempos[1].microsecondsPerQuarter, 240000u);
    ASSERT_EQ(song.timeSignatures.size(), 1u);
    EXPECT_EQ(song.timeSignatures[0].numerator, 4);
    // The denominator is kept as a power of two, so 4 becomes 2.
    EXPECT_EQ(song.timeSignatures[0].denominatorPower, 2);
  }
}

TEST(RcpReader, OtherMakersCommandsBecomeTheirMessages) {
  // The tracks use channel 03h, which shows up either in the low half of a byte (13h) or as a byte
  // of its own (75 03, 32 03). D0h and D1h send nothing alone: they set the address and the device
  // bytes that a later D2h or D3h puts into its message. None of these messages carries a
  // checksum.
  const std::vector<std::pair<std::vector<RcpEvent>, std::string>> cases = {
      {{Command(0xC0, 0x01, 0x02)}, "F0 43 13 08 01 02 F7"},
      {{Command(0xC1, 0x01, 0x02)}, "F0 43 13 00 01 02 F7"},
      {{Command(0xC6, 0x01, 0x02)}, "F0 43 75 03 10 01 02 F7"},
      {{Command(0xCA, 0x01, 0x02)}, "F0 43 13 10 7B 01 02 F7"},
      {{Command(0xCF, 0x01, 0x02)}, "F0 43 13 1A 01 02 F7"},
      {{Command(0xD0, 0x02, 0x01), Command(0xD3, 0x00, 0x7F)}, "F0 43 10 4C 02 01 00 7F F7"},
      {{Command(0xD0, 0x08, 0x00), Command(0xD1, 0x11, 0x4B), Command(0xD2, 0x07, 0x40)},
       "F0 43 11 4B 08 00 07 40 F7"},
      {{Command(0xDC, 0x05, 0x06)}, "F0 41 32 03 05 06 F7"},
  };
  for (RcpLayout layout : kLayouts)
    for (const auto& [events, message] : cases) {
      // The braces fill channel, key, step bias, mute, rhythm and events in that order; the track
      // end stays on by default. The fourth value is therefore what mutes the track further down.
      const Song song = Read(layout, {}, {RcpTrack{0x03, 0, 0, 0, 0, events}});
      EXPECT_EQ(Played(song), std::vector<std::string>{"0 A " + message}) << message;
      // A muted track sends none of them, nor a Roland parameter.
      std::vector<RcpEvent> withRoland = events;
      withRoland.push_back(Command(0xDE, 0x00, 0x7F));
      EXPECT_TRUE(Read(layout, {}, {RcpTrack{0x03, 0, 0, 1, 0, withRoland}}).events.empty());
    }
}

// 480 is 01E0h, and RCP keeps the two bytes far apart in its header. Without the high byte the
// timebase would read as 224. At 60 quarters a minute a quarter lasts 1000 ms, so 240 ticks of 480
// take 500 ms.
TEST(RcpReader, TimebaseTakesItsHighByte) {
  RcpHeader header;
  header.timebase = 480;
  header.tempo = 60;
  for (RcpLayout layout : kLayouts) {
    const Song song = Read(layout, header, {RcpTrack{0, 0, 0, 0, 0, {Note(0x3C, 240, 240, 1)}}});
    EXPECT_EQ(song.ticksPerQuarter, 480u);
    EXPECT_EQ(Played(song), (std::vector<std::string>{"0 A 90 3C 01", "500 A 80 3C 00"}));
  }
}

TEST(RcpReader, ATempoChangeGlidesOverItsTicks) {
  for (RcpLayout layout : kLayouts) {
    // The first parameter scales the header's tempo in 64ths: 80h is double and 20h is half. The
    // second is the length of the glide in ticks. From tick 8 the tempo climbs by 31.25 a tick,
    // 156.25, 187.5, 218.75 and 250, reaching its goal on tick 11. The command's own step of 6
    // puts the next change at tick 14, where half means 62.5, half of the header's 125 and not of
    // the current 250.
    const Song song = Read(
        layout, {},
        {RcpTrack{
            0, 0, 0, 0, 0, {Note(0x3C, 8, 1, 1), Command(0xE7, 0x80, 4, 6), Command(0xE7, 0x20)}}});
    std::vector<std::string> tempos;
    for (const TempoChange& t : song.tempos)
      tempos.push_back(std::to_string(t.tick) + " " + std::to_string(t.microsecondsPerQuarter));
    // 125 quarters a minute, doubled over 4 ticks, then halved at once.
    EXPECT_EQ(tempos, (std::vector<std::string>{"0 480000", "8 384000", "9 320000", "10 274285",
                                                "11 240000", "14 960000"}));
  }
}

// Loops, measure repeats, bias and muting, each as the notes they play:
// "TIME KEY" for note-ons on channel 1 of port A.
std::vector<std::string> NoteOns(const Song& song) {
  // The mask drops the channel, and the port is not looked at, so the tracks under test must keep
  // to channel 1 of port A for the list to mean what it says.
  const SongClock clock(song);
  std::vector<std::string> out;
  for (const SongEvent& e : song.events)
    if ((song.bytes[e.offset] & 0xF0) == 0x90) {
      char key[8];
      std::snprintf(key, sizeof key, "%02X", song.bytes[e.offset + 1]);
      out.push_back(std::to_string(clock.Microseconds(e.tick) / 1000) + " " + key);
    }
  return out;
}

TEST(RcpReader, UnfoldsLoopsRepeatsAndBias) {
  // The gate of 5 is shorter than the step of 10, so a key that loops or repeats has ended before
  // it is struck again. A gate longer than the step would tie the notes and their note-ons would
  // vanish from the list.
  const auto note = [](uint8_t key) { return Note(key, 10, 5, 0x64); };
  // The step of 1 is there to be ignored: in the first case the note after the loop start still
  // falls at 100 ms, not 110.
  const RcpEvent loopStart = Command(0xF9, 0, 0, 1);
  // The repeat count travels in the step field; 0 means an endless loop.
  const auto loopEnd = [](uint8_t count) { return Command(0xF8, 0, 0, count); };
  const RcpEvent measureEnd = Command(0xFD);
  struct Case {
    const char* name;
    // A function of the layout, because a measure repeat encodes its target differently in each.
    // The lambdas hold the helpers above by reference, so they must not outlive this test.
    std::function<std::vector<RcpTrack>(RcpLayout)> tracks;
    std::vector<std::string> notes;
    uint32_t endTick;
    uint8_t playBias = 0;
  };
  const std::vector<Case> cases = {
      {"a loop of 3 plays its bars three times",
       [&](RcpLayout) {
         return std::vector<RcpTrack>{
             {0,
              0,
              0,
              0,
              0,
              {note(0x30), loopStart, note(0x3C), measureEnd, loopEnd(3), note(0x40)}}};
       },
       {"0 30", "100 3C", "200 3C", "300 3C", "400 40"},
       50},
      {"nested loops multiply",
       [&](RcpLayout) {
         // The inner pair plays 3E twice in each of the two outer passes: (10 + 2 * 10) * 2 is 60
         // ticks.
         return std::vector<RcpTrack>{
             {0,
              0,
              0,
              0,
              0,
              {loopStart, note(0x3C), loopStart, note(0x3E), loopEnd(2), loopEnd(2)}}};
       },
       {"0 3C", "100 3E", "200 3E", "300 3C", "400 3E", "500 3E"},
       60},
      {"a measure repeat plays the measure again, and a repeat of a repeat too",
       [&](RcpLayout layout) {
         // Repeat takes an event index, and measure ends count as events. Index 3 is the first
         // event of measure 2, itself a repeat of index 0, so measure 4 ends up playing measure 1.
         return std::vector<RcpTrack>{{0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       {note(0x3C), note(0x3E), measureEnd,  // measure 1
                                        Repeat(layout, 0), measureEnd,       // measure 2
                                        note(0x40), measureEnd,              // measure 3
                                        Repeat(layout, 3), measureEnd}}};    // measure 4
       },
       {"0 3C", "100 3E", "200 3C", "300 3E", "400 40", "500 3C", "600 3E"},
       70},
      {"key bias and play bias transpose; a rhythm track keeps its keys",
       [&](RcpLayout) {
         // Key bias is a signed seven-bit number: 0Ch is +12 and 74h is -12. With the play bias of
         // 1, 3Ch becomes 49h and 31h. The third track's 80h marks rhythm, which shuts out the
         // play bias as well.
         return std::vector<RcpTrack>{{0, 0x0C, 0, 0, 0, {note(0x3C)}},
                                      {0, 0x74, 0, 0, 0, {note(0x3C)}},
                                      {0, 0x80, 0, 0, 0, {note(0x3C)}}};
       },
       {"0 49", "0 31", "0 3C"},
       10,
       0x01},
      {"step bias moves a track, never before the start",
       [&](RcpLayout) {
         // FBh is -5. The second track's first note would fall at tick -5 and is held at 0, while
         // its next moves from tick 10 to 5. Both tracks end at tick 15.
         return std::vector<RcpTrack>{{0, 0, 5, 0, 0, {note(0x3C)}},
                                      {0, 0, 0xFB, 0, 0, {note(0x3E), note(0x40)}}};
       },
       {"0 3E", "50 3C", "50 40"},
       15},
      {"a muted track, a track of no channel and a channel change to none are silent",
       [&](RcpLayout) {
         // The third track goes silent after its first note, but its time runs on: the unheard
         // second note still brings the end to tick 20.
         return std::vector<RcpTrack>{{0, 0, 0, 1, 0, {note(0x3C)}},
                                      {0xFF, 0, 0, 0, 0, {note(0x3E)}},
                                      {0, 0, 0, 0, 0, {note(0x40), Command(0xE6, 0), note(0x41)}}};
       },
       {"0 40"},
       20},
      {"an endless loop repeats until the longest other track ends",
       [&](RcpLayout) {
         // The other track ends at tick 35, so passes start at ticks 0, 10, 20 and 30 and the one
         // due at 40 is dropped. Key 30h after the loop is never reached.
         return std::vector<RcpTrack>{
             {0, 0, 0, 0, 0, {loopStart, note(0x3C), loopEnd(0), note(0x30)}},
             {0, 0, 0, 0, 0, {Note(0x40, 35, 35, 1)}}};
       },
       {"0 3C", "0 40", "100 3C", "200 3C", "300 3C"},
       35},
  };
  for (RcpLayout layout : kLayouts)
    for (const Case& c : cases) {
      RcpHeader header;
      header.playBias = c.playBias;
      const Song song = Read(layout, header, c.tracks(layout));
      EXPECT_EQ(NoteOns(song), c.notes) << c.name;
      EXPECT_EQ(song.endTick, c.endTick) << c.name;
      // Made once, in room taken once for what the unfolded tracks hold.
      EXPECT_EQ(song.events.capacity(), song.events.size()) << c.name;
      EXPECT_EQ(song.bytes.capacity(), song.bytes.size()) << c.name;
    }
}

TEST(RcpReader, DamagedSongsGiveTheirReason) {
  const RcpLayout rcp = RcpLayout::Rcp;
  const RcpBytes good = RcpFile(rcp, {}, {RcpTrack{0, 0, 0, 0, 0, {Note(0x3C, 10, 5, 1)}}});
  RcpBytes pastEnd = good;
  // The low byte of the length at the start of the first track, right after the 586h bytes of
  // header. The track really holds 34h bytes, so FFh runs past the file.
  pastEnd[0x586] = 0xFF;  // the track's length
  RcpBytes shortTrack = good;
  // A length of 16, below the 2Ch bytes that a track header takes.
  shortTrack[0x586] = 0x10;
  shortTrack[0x587] = 0x00;
  RcpHeader zeroTimebase;
  zeroTimebase.timebase = 0;
  RcpHeader manyTracks;
  // The file holds no tracks at all, so the expected text also shows that the count is checked
  // before the tracks are looked for.
  manyTracks.trackCount = 37;
  // Six nested loops of 255 passes around one tick come to 255^6, about 2.7 * 10^14 ticks. As the
  // rest sends nothing, the length alone has to trip the limit, and it must do so without the
  // loops being played out.
  std::vector<RcpEvent> huge;
  for (int i = 0; i < 6; ++i) huge.push_back(Command(0xF9));
  huge.push_back(Note(0x3C, 1, 0, 1));  // a rest
  for (int i = 0; i < 6; ++i) huge.push_back(Command(0xF8, 0, 0, 255));
  // Each file breaks one rule, and its reason must match word for word, including the track
  // number, which counts from 1. In the repeat cases index 1 is the repeat's own place when a note
  // precedes it, and the measure end after it when the repeat comes first.
  const struct {
    const char* name;
    RcpBytes file;
    const char* reason;
  } cases[] = {
      {"truncated header", RcpBytes(good.begin(), good.begin() + 0x400), "a header cut short"},
      {"track past the end", pastEnd, "track 1: a length past the end of the file"},
      {"track header cut", RcpBytes(good.begin(), good.begin() + 0x586 + 20),
       "track 1: a header cut short"},
      {"track shorter than its header", shortTrack, "track 1: a length shorter than its header"},
      {"loop without end",
       RcpFile(rcp, {},
               {RcpTrack{}, RcpTrack{0, 0, 0, 0, 0, {Command(0xF9), Note(0x3C, 1, 1, 1)}}}),
       "track 2: a loop without end"},
      {"repeat of itself",
       RcpFile(rcp, {}, {RcpTrack{0, 0, 0, 0, 0, {Note(0x3C, 1, 1, 1), Repeat(rcp, 1)}}}),
       "track 1: a measure repeat that refers to itself"},
      {"repeat forward",
       RcpFile(rcp, {}, {RcpTrack{0, 0, 0, 0, 0, {Repeat(rcp, 1), Command(0xFD)}}}),
       "track 1: a measure repeat that refers to no earlier measure"},
      {"zero timebase", RcpFile(rcp, zeroTimebase, {}), "a timebase of zero"},
      {"37 tracks", RcpFile(rcp, manyTracks, {}), "37 tracks, at most 36 are played"},
      {"loops without bound", RcpFile(rcp, {}, {RcpTrack{0, 0, 0, 0, 0, huge}}),
       "track 1: loops and repeats that unfold past the longest song"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadRcpSong(c.file, rcp, error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
  // A G36 repeat of itself, the same fault in the other layout.
  std::string error;
  const RcpLayout g36 = RcpLayout::G36;
  EXPECT_FALSE(
      ReadRcpSong(RcpFile(g36, {}, {RcpTrack{0, 0, 0, 0, 0, {Repeat(g36, 0)}}}), g36, error));
  EXPECT_EQ(error, "track 1: a measure repeat that refers to itself");
}

// A note struck again while its key still sounds on the channel is held
// on: one note-on, ended where the last tied note ends. A note struck just
// as the last one ends is a note of its own.
TEST(RcpReader, TiedNotesPlayAsOneHeldNote) {
  for (RcpLayout layout : kLayouts) {
    // The first 3Ch sounds to tick 20 and is struck again at tick 10, so it is held to 10+25, tick
    // 35, and the second velocity, 5Ah, is dropped. At tick 40 the key is free and starts afresh.
    // That note ends at tick 60, exactly where the last one starts, so the two stay apart, with
    // the note-off sent before the note-on.
    const Song song =
        Read(layout, {},
             {RcpTrack{0,
                       0,
                       0,
                       0,
                       0,
                       {Note(0x3C, 10, 20, 0x64), Note(0x3C, 30, 25, 0x5A), Note(0x3E, 0, 5, 0x64),
                        Note(0x3C, 20, 20, 0x64), Note(0x3C, 10, 10, 0x64)}}});
    EXPECT_EQ(Played(song),
              (std::vector<std::string>{"0 A 90 3C 64", "350 A 80 3C 00", "400 A 90 3E 64",
                                        "400 A 90 3C 64", "450 A 80 3E 00", "600 A 80 3C 00",
                                        "600 A 90 3C 64", "700 A 80 3C 00"}));
  }
}

// A file cut short of the tracks it announces, or an exclusive cut off at
// the end of its track, is damaged in either layout; an exclusive whose
// stream ends in F7h needs no track end after it.
TEST(RcpReader, CutTracksAndExclusivesAreRefusedInBothLayouts) {
  for (RcpLayout layout : kLayouts) {
    const RcpTrack note{0, 0, 0, 0, 0, {Note(0x3C, 10, 5, 1)}};
    RcpHeader three;
    three.trackCount = 3;
    RcpHeader one;
    one.trackCount = 1;
    // Ten bytes: whole continuations in either layout.
    const auto exclusive = [&](uint8_t last) {
      // Command 98h opens the exclusive and the continuations carry its bytes. Ten bytes make five
      // events in RCP and two in G36, so no zero padding follows the last byte.
      RcpTrack track{0, 0, 0, 0, 0, {Command(0x98, 1, 2)}};
      for (const RcpEvent& c :
           Continuations(layout, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, last}))
        track.events.push_back(c);
      // Without a track end command, the stream's own last byte is all that can close the
      // exclusive.
      track.ended = false;
      return track;
    };
    const RcpTrack cut = exclusive(0x00), whole = exclusive(0xF7);
    const struct {
      const char* name;
      RcpBytes file;
      const char* reason;
    } cases[] = {
        {"after one of three", RcpFile(layout, three, {note}),
         "the file ends after 1 of the 3 tracks its header announces"},
        {"after the header", RcpFile(layout, one, {}),
         "the file ends after 0 of the 1 tracks its header announces"},
        {"exclusive cut off", RcpFile(layout, {}, {note, cut}),
         "track 2: an exclusive without its end"},
    };
    for (const auto& c : cases) {
      std::string error;
      EXPECT_FALSE(ReadRcpSong(c.file, layout, error)) << c.name;
      EXPECT_EQ(error, c.reason) << c.name;
    }
    // This stream has no placeholder bytes, so it comes out as written; its 41h is an ordinary
    // byte of the stream.
    const Song song = Read(layout, {}, {whole});
    ASSERT_EQ(song.events.size(), 1u);
    EXPECT_EQ(Hex(song, song.events[0]), "F0 41 10 42 12 40 00 7F 00 41 F7");
  }
}

// Tempo glides (up to 16 tempo changes each) unfolded by nested loops count
// toward the song's one limit as its events do.
TEST(RcpReader, TempoGlidesCountTowardTheLimit) {
  for (RcpLayout layout : kLayouts) {
    // Four nested loops of 40 make 2,560,000 passes over eight glides, over 20 million glides in
    // all and far beyond both limits given. The glides have no step and send no messages, so
    // neither the song's length nor its events can be what trips the limit.
    std::vector<RcpEvent> glides;
    for (int i = 0; i < 4; ++i) glides.push_back(Command(0xF9));
    // Double and half tempo alternate, so each glide has a real distance to cover.
    for (int i = 0; i < 8; ++i)
      glides.push_back(Command(0xE7, static_cast<uint8_t>(i % 2 ? 0x20 : 0x80), 64, 0));
    for (int i = 0; i < 4; ++i) glides.push_back(Command(0xF8, 0, 0, 40));
    std::string error;
    EXPECT_FALSE(ReadRcpSong(RcpFile(layout, {}, {RcpTrack{0, 0, 0, 0, 0, glides}}), layout, error,
                             RcpLimits{1u << 22, 1u << 20}));
    EXPECT_EQ(error, "track 1: a song larger than the player holds");
  }
}

TEST(RcpReader, FindsTheFormatBySignatureAndName) {
  const RcpBytes rcp = RcpFile(RcpLayout::Rcp, {}, {});
  const RcpBytes g36 = RcpFile(RcpLayout::G36, {}, {});
  const RcpBytes smf{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  EXPECT_EQ(RcpLayoutOf(rcp), RcpLayout::Rcp);
  EXPECT_EQ(RcpLayoutOf(g36), RcpLayout::G36);
  EXPECT_FALSE(RcpLayoutOf(smf));
  // The signature decides first, whatever the name says. The name counts when the content is
  // unknown, in either letter case, and just by the extension of the last path component.
  EXPECT_TRUE(IsRcpSongFile("song.mid", rcp));
  EXPECT_TRUE(IsRcpSongFile("/a/SONG.R36", RcpBytes{'x'}));
  EXPECT_FALSE(IsRcpSongFile("song.rcp", smf));  // a renamed Standard MIDI File
  EXPECT_FALSE(IsRcpSongFile("dir.rcp/song", RcpBytes{'x'}));
  std::string error;
  EXPECT_FALSE(ReadRcpSongFile("/a/SONG.R36", RcpBytes{'x'}, error));
  EXPECT_EQ(error, "/a/SONG.R36: not an R36 song (no header of the format)");
  // Forty bytes still include the whole signature, so the layout is recognised and the complaint
  // is about the header's length. The G18 in the message comes from the file name, since G18 and
  // G36 share one layout.
  EXPECT_FALSE(ReadRcpSongFile("b.g18", RcpBytes(g36.begin(), g36.begin() + 40), error));
  EXPECT_EQ(error, "b.g18: not a G18 song (a header cut short)");
}

}  // namespace
}  // namespace tavlo::player
