/*
 * Checks how parameter values are written to and read from .gsd files, byte by byte. For saving,
 * tests put values into the fixture's model, save, and compare the file at fixed offsets; for
 * loading, they build the bytes, load them and look at the model, the messages sent, the beeps and
 * row 25. Part blocks start at 54 and take 122 bytes each, and the drum values follow at 2006 with
 * four bytes an entry. Since model and file are the only links between a save and a load, tests
 * reset or change the model in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "files/GsdFile.h"

using namespace std::string_literals;

#include "FilesFixture.h"
#include "console/FileErrorLine.h"
#include "files/GsdFiles.h"

namespace tavlo::files::testing {
namespace {

using params::Row::BendRange;

// Every byte offset a save writes.
std::set<size_t> SavedFields() {
  // These offsets lie in the head, before the part blocks; 45, 47 and 51 are left out, so a save
  // into an existing file must keep them.
  std::set<size_t> fields = {36, 39, 40, 41, 42, 43, 44, 46, 48, 49, 50, 52};
  const size_t block[] = {0, 1, 2, 25, 26, 27, 28, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 66, 121};
  for (size_t part = 0; part < 16; ++part)
    for (const size_t offset : block) fields.insert(54 + 122 * part + offset);
  // The sixteen part blocks end at 54 + 16 * 122 = 2006, where the drum values begin: 328 bytes,
  // or 82 entries of four.
  for (size_t i = 2006; i < 2334; ++i) fields.insert(i);
  return fields;
}

// A sequencer's file: "GS CONTROL" at 14, every other byte its own.
std::string ForeignGsd(size_t size) {
  std::string bytes(size, '\0');
  // Neighbouring bytes differ (11, 48, 85, 122, 31, ...) and the pattern repeats only after 128,
  // so a byte shifted by a few places is noticed. The mask keeps each byte below 80h.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0x7F);
  bytes.replace(14, 10, "GS CONTROL");
  return bytes;
}

class GsdFileTest : public FilesFixture {
 protected:
  GsdFiles Files() { return GsdFiles(console_, model_, send_); }
  // The cast makes bytes from 80h up compare as positive numbers. An offset past the end throws
  // and fails the test.
  static uint8_t At(const std::string& bytes, size_t offset) {
    return static_cast<uint8_t>(bytes.at(offset));
  }
};

TEST_F(GsdFileTest, ANewFileHasTheFixedHeadTailAndPartTemplate) {
  model_.DrumValues[1][2] = 77;
  Files().SaveGsd(PathOf("song"));
  const std::string bytes = Read("song.gsd");
  ASSERT_EQ(bytes.size(), 2673u);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(bytes.substr(0, 28), std::string("COME ON TAVLO\0GS CONTROL 1.0", 28));
  EXPECT_EQ(bytes.substr(32, 7), std::string("\x00\x04\x00\x00\x7F\x40\x40", 7));  // 36: volume
  EXPECT_EQ(bytes.substr(2666), "\x8F\x14\x3F\x72\x00\x20\x40"s);
  EXPECT_EQ(bytes.substr(1172, 2), std::string("\x00\x01", 2));
  EXPECT_EQ(At(bytes, 40), 4);  // the reverb character follows the macro
  EXPECT_EQ(At(bytes, 47), 0);  // the chorus pre-LPF every chorus macro sets
  const size_t part3 = 54 + 122 * 2;
  EXPECT_EQ(bytes.substr(part3 + 3, 18), std::string(18, '\x01'));
  EXPECT_EQ(bytes.substr(part3 + 21, 12), "\x00\x40\x08\x00\x64\x40\x40\x40\x00\x7F\x10\x11"s);
  EXPECT_EQ(bytes.substr(part3 + 43, 12), std::string(12, '\x40'));
  EXPECT_EQ(bytes.substr(part3 + 77, 11), "\x40\x40\x40\x40\x00\x00\x00\x40\x00\x00\x00"s);
  // Channels are stored from 0, so part 3 on channel 3 holds 2.
  EXPECT_EQ(At(bytes, part3 + 2), 2);      // receive channel
  EXPECT_EQ(At(bytes, part3 + 66), 0x42);  // bend range 2
  EXPECT_EQ(At(bytes, 2006 + 4 + 2), 77);
  // A new file holds the drum values twice, the second copy 332 bytes after the first: entry 1,
  // byte 2 is at 2012 and at 2344.
  EXPECT_EQ(At(bytes, 2338 + 4 + 2), 77);
}

TEST_F(GsdFileTest, SavingIntoASequencersFileChangesOnlyItsOwnFields) {
  const std::string original = ForeignGsd(2673);
  Write("seq.gsd", original);
  model_.Value(BendRange, 4) = 12;
  Files().SaveGsd(PathOf("seq"));
  // The second save goes into a file the first one has already written, so both must leave the
  // foreign bytes alone.
  model_.Value(params::Row::Volume, 9) = 5;
  model_.DrumValues[3][0] = 1;
  Files().SaveGsd(PathOf("seq"));
  const std::string saved = Read("seq.gsd");
  ASSERT_EQ(saved.size(), original.size());
  const std::set<size_t> fields = SavedFields();
  // The area from 2334 on is not among the fields, so the second drum copy of a new file is not
  // written here and the sequencer's bytes stay.
  for (size_t i = 0; i < saved.size(); ++i)
    if (!fields.contains(i)) {
      EXPECT_EQ(At(saved, i), At(original, i)) << "offset " << i;
    }
  // The bend range is stored with 64 added: 12 becomes 76, at offset 54 + 366 + 66 = 486.
  EXPECT_EQ(At(saved, 54 + 122 * 3 + 66), 64 + 12);
  EXPECT_EQ(At(saved, 54 + 122 * 8 + 25), 5);
  EXPECT_EQ(At(saved, 2006 + 12), 1);
}

TEST_F(GsdFileTest, AShortSequencersFileIsExtendedWithZeros) {
  const std::string original = ForeignGsd(2400);
  Write("short.gsd", original);
  Files().SaveGsd(PathOf("short"));
  const std::string saved = Read("short.gsd");
  ASSERT_EQ(saved.size(), 2673u);
  EXPECT_EQ(saved.substr(2400), std::string(273, '\0'));
  // These 66 bytes lie between the last saved field and the old end of the file; extending it must
  // not clear them.
  EXPECT_EQ(saved.substr(2334, 66), original.substr(2334, 66));
}

TEST_F(GsdFileTest, LoadStoresEveryFieldAndSendsWhatIsOffItsDefault) {
  std::string bytes = NewGsdFile(model_);
  // A range of 2 is the default, so part 1 must add no message to the count below.
  model_.Value(BendRange, 1) = 2;
  model_.Value(BendRange, 2) = 7;
  model_.Value(params::Row::Program, 10) = 8;
  model_.Value(params::Row::VibratoDepth, 6) = 90;
  model_.SystemValues[10] = 100;
  WriteGsdFields(model_, bytes);
  // 3E is 62, two below the centre of 64; the distance counts, not the sign.
  bytes[54 + 122 * 2 + 66] = 0x3E;  // part 3: 64 - 2 reads as 2 as well
  Write("song.gsd", bytes);

  // Puts the model back to its defaults, so the values checked below can only have come from the
  // file.
  InitParameterModel(model_, send_.Templates());
  ClearSent();
  Files().LoadGsd(PathOf("song"), false);
  EXPECT_EQ(model_.Value(BendRange, 2), 7);
  EXPECT_EQ(model_.Value(BendRange, 3), 2);
  EXPECT_EQ(model_.Value(params::Row::Program, 10), 8);
  EXPECT_EQ(model_.SystemValues[10], 100);
  EXPECT_EQ(model_.drumKitMarker, 8);

  const std::vector<std::string> sent = SentTexts();
  const auto count = [&](const std::string& text) {
    return std::count(sent.begin(), sent.end(), text);
  };
  EXPECT_EQ(count("B1 65 00 64 00 06 07"), 1);
  EXPECT_EQ(count("C9 08"), 1);
  // 5A is the vibrato depth of 90. The checksum covers 40 16 31 5A, whose sum is 225; 225 mod 128
  // is 97, and 128 - 97 = 31 is 1F.
  EXPECT_EQ(count("F0 41 10 42 12 40 16 31 5A 1F F7"), 1);
  const size_t bulk = std::count_if(sent.begin(), sent.end(), [](const std::string& t) {
    return t.starts_with("F0 41 10 42 12 49 ");
  });
  // 11 system values, 3 part values, 16 receive channels, 8 drum bulk messages.
  EXPECT_EQ(bulk, 8u);
  EXPECT_EQ(sent.size(), 11u + 3u + 16u + 8u);
}

TEST_F(GsdFileTest, AQuietLoadSendsNothingAndLeavesTheDrums) {
  model_.Value(params::Row::Pan, 5) = 20;
  model_.DrumValues[0][0] = 3;
  Files().SaveGsd(PathOf("song"));
  InitParameterModel(model_, send_.Templates());
  // The file holds 3 here and the model now 9; still finding 9 after the load shows that the drum
  // values were not taken over.
  model_.DrumValues[0][0] = 9;
  ClearSent();
  Files().LoadGsd(PathOf("song"), true);
  EXPECT_EQ(model_.Value(params::Row::Pan, 5), 20);
  EXPECT_EQ(model_.DrumValues[0][0], 9);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(GsdFileTest, BytesOfEightyAndAboveAreHeldToTheFieldsRange) {
  std::string bytes(2673, '\xFF');
  bytes.replace(14, 10, "GS CONTROL");
  Write("wild.gsd", bytes);
  Files().LoadGsd(PathOf("wild"), false);
  EXPECT_EQ(model_.SystemValues[0], 7);
  EXPECT_EQ(model_.Value(params::Row::Cutoff, 1), 80);
  // The offset of 64 is taken off first, and the resulting 191 is then held to 24.
  EXPECT_EQ(model_.Value(BendRange, 1), 24);  // 255 - 64 = 191
  EXPECT_EQ(model_.Value(params::Row::Channel, 1), 16);
  EXPECT_EQ(model_.DrumValues[10][1], 127);
  for (const auto& message : SentMessages())
    for (size_t i = 1; i + 1 < message.size(); ++i) EXPECT_LT(message[i], 0x80) << Hex(message);
}

TEST_F(GsdFileTest, ShortMissingOrForeignFilesChangeNoValue) {
  struct Case {
    std::string bytes;  // empty: no file
    bool quiet;
    std::string error;  // empty: no beep, row 25 as it was
    int marker;
  };
  // 2333 bytes is one short of the end of the drum values. A marker of -1 means it was not
  // touched; 0 is the program of part 10, which is still at its default.
  const Case cases[] = {
      {"", false, "File not found.", -1},
      {"", true, "", -1},  // the song's GSD file at start-up: most songs have none
      {ForeignGsd(2333), false, "File too short.", -1},
      // Not a GSD file: only the kit marker follows part 10.
      {std::string(2673, 'x'), false, "Not a GSD file.", 0},
      {std::string(2673, 'x'), true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + (c.quiet ? " quiet" : ""));
    std::filesystem::remove(PathOf("g.gsd"));
    if (!c.bytes.empty()) Write("g.gsd", c.bytes);
    model_.drumKitMarker = -1;
    model_.Value(params::Row::Volume, 2) = 33;
    // Blanks row 25, so that an error shown by the case before is not taken for one of this case.
    console_.LocateRowColumn(25, 1);
    console_.Print(std::string(80, ' '));
    ClearSent();
    const int beeps = Beeps();
    Files().LoadGsd(PathOf("g"), c.quiet);
    EXPECT_EQ(Beeps() - beeps, c.error.empty() ? 0 : 1);
    EXPECT_EQ(TextAt(25, 7, 46),
              c.error.empty() ? std::string(46, ' ') : console::FileErrorText(c.error));
    EXPECT_EQ(model_.drumKitMarker, c.marker);
    EXPECT_EQ(model_.Value(params::Row::Volume, 2), 33);
    EXPECT_TRUE(Sent().empty());
  }
}

}  // namespace
}  // namespace tavlo::files::testing
