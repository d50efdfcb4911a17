/*
 * Maps model values to fixed byte offsets of a GS setup file and back. The writer and the reader
 * share the offset tables, so a change there moves both sides together. NewGsdFile supplies the
 * bytes the model has no value for and must be followed by WriteGsdFields, which overwrites some
 * template bytes with real values. Neither the writer nor the reader checks the identification, so
 * callers test IsGsdFile first.
 */
#include "files/GsdFile.h"

#include <algorithm>
#include <cstdlib>

#include "files/SettingsFile.h"

namespace tavlo::files {

namespace {

constexpr size_t kIdentOffset = 14;
constexpr std::string_view kIdent = "GS CONTROL";
constexpr size_t kBlocksOffset = 54;
// Sixteen blocks of 122 bytes from offset 54 end at 2006, exactly where the first drum map starts.
constexpr size_t kBlockSize = 122;
constexpr size_t kSecondDrumOffset = 2338;
constexpr int kDrumParameters = 4;
// The file holds the bend range with 64 added: a range of 2 is stored as 66.
constexpr int kBendRangeBias = 64;

// File offset of system values 0-10.
constexpr std::array<size_t, 11> kSystemOffsets = {39, 41, 42, 43, 44, 46, 48, 49, 50, 52, 36};
// Kept out of the table above because this value is written but not read back.
constexpr size_t kReverbCharacterOffset = 40;  // system value 11

// Block offset of rows 1-19 (index 0 unused).
constexpr std::array<size_t, 20> kRowOffsets = {0,  35,  36, 42, 37, 38, 39, 40, 41, 26,
                                                27, 121, 1,  25, 28, 34, 33, 0,  66, 2};

constexpr std::string_view kHead = "COME ON TAVLO";
constexpr std::string_view kVersion = "GS CONTROL 1.0";
constexpr std::array<uint8_t, 7> kSystemTemplate = {0x00, 0x04, 0x00, 0x00, 0x6F, 0x40, 0x40};
constexpr size_t kSystemTemplateOffset = 32;
constexpr std::array<uint8_t, 7> kTail = {0x8F, 0x14, 0x3F, 0x72, 0x00, 0x20, 0x40};
// The seven tail bytes from here end at 2673, the full file size.
constexpr size_t kTailOffset = 2666;
constexpr size_t kRhythmMarkOffset = 1172;

// A new part block: offsets 3-32 and 43-120 (the fields between are written
// with the values).
constexpr size_t kTemplateHeadOffset = 3;
constexpr size_t kTemplateTailOffset = 43;
// 18 bytes and then 12 make 30, which fills offsets 3-32; the length must stay the same, or the
// bytes after a change shift.
std::string BlockTemplateHead() {
  std::string t(18, '\x01');
  for (const int b : {0x00, 0x40, 0x08, 0x00, 0x64, 0x40, 0x40, 0x40, 0x00, 0x7F, 0x10, 0x11})
    t += static_cast<char>(b);
  return t;
}
// 12, 22 and four times 11 bytes make 78, which fills offsets 43-120.
std::string BlockTemplateTail() {
  std::string t(12, '\x40');
  for (const int b : {0x40, 0x40, 0x40, 0x40, 0x0A, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
                      0x42, 0x40, 0x40, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00})
    t += static_cast<char>(b);
  for (int copy = 0; copy < 4; ++copy)
    for (const int b : {0x40, 0x40, 0x40, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00})
      t += static_cast<char>(b);
  return t;
}

// Parts count from 1: part 2, row 1 is 54 + 122 + 35 = 211.
size_t FieldOffset(int part, int row) {
  return kBlocksOffset + kBlockSize * static_cast<size_t>(part - 1) +
         kRowOffsets[static_cast<size_t>(row)];
}

// Stores the low eight bits and does not check the offset, so the buffer must have its full size
// before any Put.
void Put(std::string& bytes, size_t offset, int value) {
  bytes[offset] = static_cast<char>(static_cast<uint8_t>(value));
}

template <typename Bytes>
void PutAll(std::string& bytes, size_t offset, const Bytes& values) {
  for (const auto b : values) Put(bytes, offset++, static_cast<uint8_t>(b));
}

// The map runs note by note, four bytes each. The fifth value of a note, which the message list
// exports as its pitch, has no place in this file.
void PutDrumValues(const params::ParameterModel& model, std::string& bytes, size_t offset) {
  for (int n = 0; n < params::kDrumNotes; ++n)
    for (int j = 0; j < kDrumParameters; ++j) Put(bytes, offset++, model.DrumValues[n][j]);
}

}  // namespace

bool IsGsdFile(std::string_view bytes) {
  // The size is tested first because substr throws when its start lies past the end.
  return bytes.size() >= kIdentOffset + kIdent.size() &&
         bytes.substr(kIdentOffset, kIdent.size()) == kIdent;
}

std::string NewGsdFile(const params::ParameterModel& model) {
  std::string bytes(kGsdFileSize, '\0');
  PutAll(bytes, 0, kHead);
  PutAll(bytes, kIdentOffset, kVersion);
  PutAll(bytes, kSystemTemplateOffset, kSystemTemplate);
  PutDrumValues(model, bytes, kSecondDrumOffset);
  PutAll(bytes, kTailOffset, kTail);
  const std::string head = BlockTemplateHead(), tail = BlockTemplateTail();
  for (int part = 1; part <= params::kParts; ++part) {
    const size_t block = kBlocksOffset + kBlockSize * static_cast<size_t>(part - 1);
    PutAll(bytes, block + kTemplateHeadOffset, head);
    PutAll(bytes, block + kTemplateTailOffset, tail);
  }
  // Offset 1172 is byte 20 of part 10's block. The template has just put 01 00 there, so this must
  // follow the loop to turn the pair into 00 01.
  Put(bytes, kRhythmMarkOffset, 0x00);
  Put(bytes, kRhythmMarkOffset + 1, 0x01);
  return bytes;
}

void WriteGsdFields(const params::ParameterModel& model, std::string& bytes) {
  // Only a short file grows; bytes beyond the full size of a longer one are kept.
  if (bytes.size() < kGsdFileSize) bytes.resize(kGsdFileSize, '\0');
  for (size_t k = 0; k < kSystemOffsets.size(); ++k)
    Put(bytes, kSystemOffsets[k], model.SystemValues[k]);
  Put(bytes, kReverbCharacterOffset, model.SystemValues[11]);
  for (int part = 1; part <= params::kParts; ++part)
    for (int row = 1; row <= params::Row::Channel; ++row) {
      const int value = model.PartValueTable[row][part];
      Put(bytes, FieldOffset(part, row),
          row == params::Row::BendRange ? value + kBendRangeBias : value);
    }
  PutDrumValues(model, bytes, kGsdDrumOffset);
}

GsdImage ReadGsdFields(std::string_view bytes, const params::ParameterModel& limits) {
  GsdImage image;
  const auto at = [&](size_t offset) {
    // Offsets past the end read as 0, so a short file cannot be overrun.
    return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
  };
  for (size_t k = 0; k < kSystemOffsets.size(); ++k)
    image.systemValues[k] = static_cast<int16_t>(
        std::min<int>(at(kSystemOffsets[k]), SystemValueLimit(static_cast<int>(k))));
  for (int part = 1; part <= params::kParts; ++part)
    for (int row = 1; row <= params::Row::Channel; ++row) {
      int value = at(FieldOffset(part, row));
      // The bias is taken off and the sign dropped, so 62 and 66 both read as 2.
      if (row == params::Row::BendRange) value = std::abs(value - kBendRangeBias);
      image.partValues[static_cast<size_t>(row)][static_cast<size_t>(part)] =
          static_cast<int16_t>(std::min(value, PartValueLimit(limits, row)));
    }
  return image;
}

std::string GsdWithDrumValuesHeld(std::string_view bytes) {
  std::string held(bytes);
  const size_t end = std::min(held.size(), kGsdDrumOffset + params::kDrumNotes * kDrumParameters);
  // The comparison is made unsigned: a byte of 200 becomes 127, whereas a signed char would make
  // it negative and let it through.
  for (size_t i = kGsdDrumOffset; i < end; ++i)
    held[i] = static_cast<char>(std::min<uint8_t>(static_cast<uint8_t>(held[i]), 127));
  return held;
}

}  // namespace tavlo::files
