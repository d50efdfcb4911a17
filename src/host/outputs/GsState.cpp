#include "host/outputs/GsState.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tavlo::host::outputs {
namespace {

// One parameter (or a run of parameters of the same kind) of an area: its
// address bytes, its value range, and the size of a value that takes more
// than one byte (such a value is only written whole).
struct Field {
  int first;
  int last;
  uint8_t minimum;
  uint8_t maximum;
  int size = 1;
};

constexpr Field kSystemFields[] = {
    {0x0000, 0x0003, 0x00, 0x0F, 4},  // master tune, four nibbles
    {0x0004, 0x0004, 0x00, 0x7F},     // master volume
    {0x0005, 0x0005, 0x28, 0x58},     // master key shift
    {0x0006, 0x0006, 0x01, 0x7F},     // master pan
    {0x007F, 0x007F, 0x00, 0x00},     // mode set: 00 is the GS reset
    {0x0100, 0x010F, 0x20, 0x7F},     // patch name
    {0x0110, 0x011F, 0x00, 0x20},     // voice reserve
    {0x0130, 0x0132, 0x00, 0x07},     // reverb macro, character, pre-LPF
    {0x0133, 0x0137, 0x00, 0x7F},     // reverb level, time, delay feedback, to chorus, predelay
    {0x0138, 0x0139, 0x00, 0x07},     // chorus macro, pre-LPF
    {0x013A, 0x013F, 0x00, 0x7F},     // chorus level ... send to reverb
};

constexpr Field kPartFields[] = {
    {0x00, 0x01, 0x00, 0x7F},     // tone number: bank, program
    {0x02, 0x02, 0x00, 0x10},     // receive channel, 16 = off
    {0x03, 0x13, 0x00, 0x01},     // receive switches, mono/poly
    {0x14, 0x15, 0x00, 0x02},     // assign mode, use for rhythm part
    {0x16, 0x16, 0x28, 0x58},     // pitch key shift
    {0x17, 0x18, 0x00, 0x0F, 2},  // pitch offset fine, two nibbles
    {0x19, 0x1E, 0x00, 0x7F},     // level, velocity sense, pan, key range
    {0x1F, 0x20, 0x00, 0x5F},     // CC1 and CC2 controller numbers
    {0x21, 0x22, 0x00, 0x7F},     // chorus and reverb send
    {0x30, 0x37, 0x0E, 0x72},     // vibrato, TVF, envelope
    {0x40, 0x4B, 0x00, 0x7F},     // scale tuning C ... B
};

constexpr Field kDrumFields[] = {
    {0x000, 0x00B, 0x20, 0x7F},  // map name
    {0x080, 0x37F, 0x00, 0x7F},  // pitch, level, group, pan, reverb, chorus
    {0x380, 0x47F, 0x00, 0x01},  // receive note off, note on
};

std::optional<Field> FindField(std::span<const Field> fields, int offset) {
  for (const Field& field : fields)
    if (offset >= field.first && offset <= field.last) return field;
  return std::nullopt;
}

std::optional<Field> AssignField(int offset) {
  if ((offset & 0x0F) > 10 || offset >= 0x60) return std::nullopt;
  if ((offset & 0x0F) == 0) return Field{offset, offset, 0x28, 0x58};  // pitch: +-24 semitones
  return Field{offset, offset, 0x00, 0x7F};
}

// The values a reverb and chorus macro bring with them.
constexpr uint8_t kReverbPreLpf[8] = {3, 4, 0, 4, 0, 0, 0, 0};
constexpr uint8_t kReverbTime[8] = {80, 56, 64, 72, 64, 88, 32, 64};
constexpr uint8_t kReverbFeedback[8] = {0, 0, 0, 0, 0, 0, 40, 32};
constexpr uint8_t kChorusFeedback[8] = {0, 5, 8, 16, 64, 112, 0, 80};
constexpr uint8_t kChorusDelay[8] = {112, 80, 80, 64, 127, 127, 127, 127};
constexpr uint8_t kChorusRate[8] = {3, 9, 3, 9, 2, 1, 0, 0};
constexpr uint8_t kChorusDepth[8] = {5, 19, 19, 16, 24, 5, 127, 127};

uint8_t Checksum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t byte : bytes) sum += byte;
  return static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F);
}

}  // namespace

uint8_t GsState::DrumDefault(GsDrum parameter) {
  switch (parameter) {
    case GsDrum::Level:
      return 127;
    case GsDrum::Group:
      return 0;
    default:
      return 64;
  }
}

uint8_t GsState::AssignDefault(GsSource source, GsDestination destination) {
  switch (destination) {
    case GsDestination::Pitch:
      return source == GsSource::PitchBend ? 66 : 64;
    case GsDestination::Cutoff:
    case GsDestination::Amplitude:
    case GsDestination::Lfo1Rate:
    case GsDestination::Lfo2Rate:
      return 64;
    case GsDestination::Lfo1Pitch:
      return source == GsSource::Modulation ? 10 : 0;
    default:
      return 0;
  }
}

void GsState::Reset() {
  system_.fill(0);
  Sys(0x0001) = 0x04;  // master tune 0: 04 00 00 in nibbles
  Sys(0x0004) = 127;
  Sys(0x0005) = 0x40;
  Sys(0x0006) = 0x40;
  for (int i = 0x0100; i <= 0x010F; ++i) Sys(i) = ' ';
  const uint8_t reserve[16] = {6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) Sys(0x0110 + i) = reserve[i];
  const uint8_t reverb[] = {4, 4, 0, 64, 64, 0, 0, 0};
  const uint8_t chorus[] = {2, 0, 64, 8, 80, 3, 19, 0};
  for (int i = 0; i < 8; ++i) {
    Sys(0x0130 + i) = reverb[i];
    Sys(0x0138 + i) = chorus[i];
  }
  for (int part = 0; part < kParts; ++part) {
    auto& p = parts_[part];
    p.fill(0);
    for (int i = 0x03; i <= 0x13; ++i) p[i] = 1;
    p[0x02] = static_cast<uint8_t>(part);
    p[0x14] = part == 9 ? 0 : 1;
    p[0x15] = part == 9 ? 1 : 0;
    p[0x16] = 0x40;
    p[0x17] = 0x08;
    p[0x19] = 100;
    p[0x1A] = p[0x1B] = p[0x1C] = 64;
    p[0x1E] = 127;
    p[0x1F] = 0x10;
    p[0x20] = 0x11;
    p[0x22] = 40;
    for (int i = 0x30; i <= 0x4B; ++i) p[i] = 64;
    auto& a = assign_[part];
    a.fill(0);
    for (int s = 0; s < 6; ++s)
      for (int d = 0; d < 11; ++d)
        a[16 * s + d] = AssignDefault(static_cast<GsSource>(s), static_cast<GsDestination>(d));
  }
  for (int map = 0; map < kDrumMaps; ++map) ResetDrumMap(map);
}

void GsState::ResetDrumMap(int map) {
  auto& d = drums_[map];
  for (auto& page : d) page.fill(0);
  for (int i = 0; i < 12; ++i) d[0][i] = ' ';
  for (int p = 1; p <= 6; ++p) d[p].fill(DrumDefault(static_cast<GsDrum>(p)));
  d[7].fill(0);  // note off is not received
  d[8].fill(1);
}

uint8_t* GsState::Slot(uint32_t address, GsUpdate& where) {
  const int a1 = static_cast<int>(address >> 14);
  const int a2 = static_cast<int>(address >> 7) & 0x7F;
  const int a3 = static_cast<int>(address & 0x7F);
  if (a1 == 0x40 && a2 <= 0x01) {
    where.kind = GsUpdate::Kind::System;
    where.first = a2 << 8 | a3;
    return &Sys(where.first);
  }
  if (a1 == 0x40 && (a2 >> 4) == 1) {
    where = {GsUpdate::Kind::Part, GsPartOfBlock(a2 & 0x0F), a3, 0};
    return &parts_[where.index][a3];
  }
  if (a1 == 0x40 && (a2 >> 4) == 2) {
    where = {GsUpdate::Kind::Assign, GsPartOfBlock(a2 & 0x0F), a3, 0};
    return &assign_[where.index][a3];
  }
  if (a1 == 0x41 && (a2 >> 4) < kDrumMaps && (a2 & 0x0F) <= 8) {
    where = {GsUpdate::Kind::Drum, a2 >> 4, (a2 & 0x0F) << 7 | a3, 0};
    return &drums_[where.index][a2 & 0x0F][a3];
  }
  return nullptr;
}

GsUpdate GsState::Apply(std::span<const uint8_t> message) {
  if (message.empty()) return {};
  const uint8_t status = message[0];
  if (status == 0xF0) {
    // GM system on brings a GS module back to its defaults, too.
    const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    if (message.size() == 6 && message[1] == 0x7E &&
        std::equal(message.begin() + 3, message.end(), gmOn + 3)) {
      Reset();
      return {GsUpdate::Kind::Reset};
    }
    return ApplyDataSet(message);
  }
  if ((status & 0xF0) != 0xC0 || message.size() < 2) return {};
  GsUpdate update{GsUpdate::Kind::Program};
  for (int part = 0; part < kParts; ++part) {
    if (!Receives(part, status & 0x0F)) continue;
    parts_[part][static_cast<uint8_t>(GsPart::Program)] = message[1];
    const int map = DrumMap(part);
    if (map >= 0) ResetDrumMap(map);
  }
  return update;
}

GsUpdate GsState::ApplyDataSet(std::span<const uint8_t> message) {
  // F0 41 dev 42 12 a1 a2 a3 data... sum F7, for device 10h or all.
  if (message.size() < 11 || message[1] != 0x41 || message[3] != 0x42 || message[4] != 0x12)
    return {};
  if (message[2] != 0x10 && message[2] != 0x7F) return {};
  if (message.back() != 0xF7) return {GsUpdate::Kind::Rejected};
  const auto body = message.subspan(5, message.size() - 6);  // address, data, checksum
  if (Checksum(body.first(body.size() - 1)) != body.back()) return {GsUpdate::Kind::Rejected};
  for (uint8_t byte : body)
    if (byte > 0x7F) return {GsUpdate::Kind::Rejected};
  uint32_t start = static_cast<uint32_t>(body[0]) << 14 | body[1] << 7 | body[2];
  auto data = body.subspan(3, body.size() - 4);
  // The drum setup's nibble form (49 m k n), as a GSD load sends it: page k
  // holds half of parameter k / 2 + 1 (the map name is not in it), every
  // value as two bytes, high nibble first. It writes what the one-byte form
  // 41 m p n of the same values does.
  std::vector<uint8_t> joined;
  if (body[0] == 0x49) {
    if (body[2] % 2 != 0 || data.empty() || data.size() % 2 != 0) return {GsUpdate::Kind::Rejected};
    for (size_t i = 0; i < data.size(); i += 2) {
      if (data[i] > 0x0F || data[i + 1] > 0x0F) return {GsUpdate::Kind::Rejected};
      joined.push_back(static_cast<uint8_t>(data[i] << 4 | data[i + 1]));
    }
    const uint32_t map = body[1] >> 4;
    const uint32_t page = body[1] & 0x0F;
    const uint32_t note = (page % 2) * 64 + body[2] / 2u;
    start = 0x41u << 14 | (map << 4 | (page / 2 + 1)) << 7 | note;
    data = joined;
  }

  GsUpdate first;
  for (size_t i = 0; i < data.size(); ++i) {
    GsUpdate where;
    if (Slot(start + static_cast<uint32_t>(i), where) == nullptr) return {GsUpdate::Kind::Rejected};
    if (i == 0) first = where;
    // One message writes one area of one part or map.
    if (where.kind != first.kind || where.index != first.index) return {GsUpdate::Kind::Rejected};
    std::optional<Field> field;
    switch (where.kind) {
      case GsUpdate::Kind::System:
        field = FindField(kSystemFields, where.first);
        break;
      case GsUpdate::Kind::Part:
        field = FindField(kPartFields, where.first);
        break;
      case GsUpdate::Kind::Assign:
        field = AssignField(where.first);
        break;
      default:
        field = FindField(kDrumFields, where.first);
        break;
    }
    if (!field || data[i] < field->minimum || data[i] > field->maximum)
      return {GsUpdate::Kind::Rejected};
    if (field->size > 1) {
      const int relativeStart = field->first - first.first;
      const int relativeEnd = relativeStart + field->size;
      if (relativeStart < 0 || relativeEnd > static_cast<int>(data.size()))
        return {GsUpdate::Kind::Rejected};
    }
  }
  first.count = static_cast<int>(data.size());
  if (first.kind == GsUpdate::Kind::System && first.first == 0x007F) {
    Reset();
    return {GsUpdate::Kind::Reset};
  }
  for (size_t i = 0; i < data.size(); ++i) {
    GsUpdate where;
    *Slot(start + static_cast<uint32_t>(i), where) = data[i];
  }

  if (first.kind == GsUpdate::Kind::System) {
    // A macro sets the values that belong to it, as the module does.
    const int last = first.first + first.count - 1;
    if (first.first <= 0x0130 && last >= 0x0130) {
      const int m = Sys(0x0130);
      Sys(0x0131) = static_cast<uint8_t>(m);
      Sys(0x0132) = kReverbPreLpf[m];
      Sys(0x0133) = 64;
      Sys(0x0134) = kReverbTime[m];
      Sys(0x0135) = kReverbFeedback[m];
    }
    if (first.first <= 0x0138 && last >= 0x0138) {
      const int m = Sys(0x0138);
      Sys(0x0139) = 0;
      Sys(0x013A) = 64;
      Sys(0x013B) = kChorusFeedback[m];
      Sys(0x013C) = kChorusDelay[m];
      Sys(0x013D) = kChorusRate[m];
      Sys(0x013E) = kChorusDepth[m];
    }
  }
  return first;
}

}  // namespace tavlo::host::outputs
