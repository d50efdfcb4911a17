/*
 * Holds the address map and the module's memory to each other by walking the map's own table, so
 * that a field added to Blocks() is tested without a change here. ForEachValue supplies the
 * address of a value and ValueBytes its form in a message; DataSet joins them for GsMemory::Apply,
 * and DataRequest fetches the value back through Answer and ParseExclusive. The last two tests use
 * fixed addresses for what the walk does not show: how answers are cut into packets and how values
 * are named.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gs/AddressMap.h"
#include "gs/Exclusive.h"
#include "gs/GsMemory.h"

namespace tavlo::gs {
namespace {

using Bytes = std::vector<uint8_t>;

// A one-byte field goes out as it is; a longer one as one nibble a byte, highest first. With size
// 4, 0x7E8 becomes 00 07 0E 08. The shift binds tighter than the mask.
Bytes ValueBytes(const Field& field, int value) {
  Bytes bytes;
  for (int b = field.size - 1; b >= 0; --b)
    bytes.push_back(static_cast<uint8_t>(field.size == 1 ? value : value >> (4 * b) & 0x0F));
  return bytes;
}

// Calls each value of the map with its address.
template <typename Visit>
void ForEachValue(Visit visit) {
  // The value passed on is an index within the field, not its content: index 3 of a field of size
  // 2 lies 6 addresses after the field's first.
  for (const Block& block : Blocks())
    for (const Field& field : block.fields)
      for (int value = 0; value < field.count; ++value)
        visit(block, field, value,
              block.start + field.Offset() + static_cast<Address>(value * field.size));
}

std::string Describe(Model model, Address address) {
  const auto location = Locate(model, address);
  return location ? NameOf(*location) : "nowhere";
}

TEST(AddressMap, EveryValueRoundTripsThroughTheMemory) {
  GsMemory memory;
  int values = 0;
  ForEachValue([&](const Block& block, const Field& field, int value, Address address) {
    SCOPED_TRACE(Describe(block.model, address));
    const int defaultValue = DefaultOf(block, field, value);
    // Writes something other than the default, so that a write the memory ignored cannot pass as a
    // successful one.
    const int written = field.maximum != defaultValue ? field.maximum : field.minimum;
    const Bytes bytes = ValueBytes(field, written);
    const GsUpdate update = memory.Apply(DataSet(block.model, address, bytes));
    // A write-only field acts as a reset and cannot be read back, so it is checked apart and not
    // counted.
    if (field.access == Access::WriteOnly) {
      EXPECT_EQ(update.kind, GsUpdate::Kind::Reset);
      EXPECT_TRUE(memory.Answer(DataRequest(block.model, address, 1)).empty());
      return;
    }
    // An ASSERT inside the lambda leaves only this call; the walk goes on with the next value.
    ASSERT_TRUE(update.Taken());
    bool listed = false;
    for (const AddressRange& range : update.Ranges())
      listed |= range.model == block.model && range.Contains(address);
    // The nibble form lists the one-byte addresses it wrote.
    EXPECT_TRUE(listed || block.area == Area::DrumNibbles);

    const auto answers = memory.Answer(DataRequest(block.model, address, field.size));
    ASSERT_EQ(answers.size(), 1u);
    const Exclusive answer = ParseExclusive(answers[0]);
    ASSERT_EQ(answer.status, Exclusive::Status::Valid);
    EXPECT_EQ(answer.command, Command::DataSet);
    EXPECT_EQ(answer.model, block.model);
    EXPECT_EQ(answer.address, address);
    EXPECT_EQ(Bytes(answer.data.begin(), answer.data.end()), bytes);
    ++values;
  });
  // Guards against an empty or shortened map, with which the loop would check little and still
  // pass.
  EXPECT_GT(values, 6000);
}

TEST(AddressMap, ValuesOutOfTheirRangeChangeNothing) {
  GsMemory memory;
  ForEachValue([&](const Block& block, const Field& field, int value, Address address) {
    SCOPED_TRACE(Describe(block.model, address));
    // The largest number the bytes can carry: 127 for one byte, 255 for two nibbles, 65535 for
    // four. A field that reaches it has no value above its range to send, and one that starts at 0
    // has none below.
    const int top = field.size == 1 ? 0x7F : (1 << (4 * field.size)) - 1;
    std::vector<Bytes> refused;
    if (field.maximum < top)
      refused.push_back(DataSet(block.model, address, ValueBytes(field, field.maximum + 1)));
    if (field.minimum > 0)
      refused.push_back(DataSet(block.model, address, ValueBytes(field, field.minimum - 1)));
    if (field.size > 1) {
      // The default is a valid value, so the missing last nibble is the only ground for refusal.
      Bytes part = ValueBytes(field, DefaultOf(block, field, value));
      part.pop_back();
      refused.push_back(DataSet(block.model, address, part));
    }
    for (const Bytes& message : refused) {
      // Copied anew for each message, so a change is pinned on the message that made it.
      const GsMemory before = memory;
      EXPECT_EQ(memory.Apply(message).kind, GsUpdate::Kind::Rejected);
      EXPECT_EQ(memory, before);
    }
  });
}

// Every readable value set to something of its own, read back as a module
// dumps itself, and written into a fresh memory: the same memory.
TEST(AddressMap, AnswersToRequestsRestoreTheWholeMemory) {
  GsMemory memory;
  unsigned seed = 1;
  ForEachValue([&](const Block& block, const Field& field, int, Address address) {
    // The nibble form reaches the same drum values as the one-byte form; writing it too would
    // overwrite values already set.
    if (field.access == Access::WriteOnly || block.area == Area::DrumNibbles) return;
    // A fixed start and wrapping unsigned arithmetic give the same values on each run. The shift
    // drops the weak low bits and leaves 24, so the cast cannot turn negative. The first step
    // gives 4310654, which in a field from 0 to 127 makes 126.
    seed = seed * 1103515245u + 12345u;
    const int span = field.maximum - field.minimum + 1;
    const int value = field.minimum + static_cast<int>(seed >> 8) % span;
    ASSERT_TRUE(memory.Apply(DataSet(block.model, address, ValueBytes(field, value))).Taken());
  });
  GsMemory restored;
  // Without this, two memories both left at their defaults would satisfy the final comparison.
  ASSERT_NE(restored, memory);
  // Three address bytes of 7 bits make 1 << 21 addresses, so one request from 0 spans everything a
  // model has.
  for (const Model model : {Model::Compatible, Model::Gs, Model::Display})
    for (const Bytes& answer : memory.Answer(model, 0, 1u << 21)) {
      const Exclusive parsed = ParseExclusive(answer);
      ASSERT_EQ(parsed.status, Exclusive::Status::Valid);
      EXPECT_LE(parsed.data.size(), static_cast<size_t>(GsMemory::kPacketBytes));
      ASSERT_TRUE(restored.Apply(answer).Taken()) << Describe(model, parsed.address);
    }
  EXPECT_EQ(restored, memory);
}

TEST(AddressMap, AnswersComeInPacketsOfWholeValues) {
  const GsMemory memory;
  struct Case {
    const char* name;
    Address address;
    uint32_t size;
    std::vector<std::pair<Address, size_t>> packets;  // address, data bytes
  };
  // The gap case asks for 18 addresses from 20 to 31 hex, but only 20 to 22 and 30 to 31 hold
  // values, hence packets of 3 and 2. A request that starts inside a value, or meets only
  // write-only or unused addresses, gets no answer at all.
  const Case cases[] = {
      {"one drum page", address::Drum(1, 2, 0), 128, {{address::Drum(1, 2, 0), 128}}},
      {"two drum pages",
       address::Drum(0, 3, 0),
       256,
       {{address::Drum(0, 3, 0), 128}, {address::Drum(0, 4, 0), 128}}},
      {"a gap ends a packet",
       MakeAddress(0x40, 0x11, 0x20),
       0x12,
       {{MakeAddress(0x40, 0x11, 0x20), 3}, {MakeAddress(0x40, 0x11, 0x30), 2}}},
      {"half of master tune", MakeAddress(0x40, 0x00, 0x01), 2, {}},
      {"mode set", address::kModeSet, 1, {}},
      {"nothing there", MakeAddress(0x40, 0x00, 0x10), 16, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answers = memory.Answer(DataRequest(Model::Gs, c.address, c.size));
    // Must stop the test on a mismatch, since the loop indexes the expected packets by the number
    // of answers.
    ASSERT_EQ(answers.size(), c.packets.size());
    for (size_t i = 0; i < answers.size(); ++i) {
      const Exclusive parsed = ParseExclusive(answers[i]);
      EXPECT_EQ(parsed.address, c.packets[i].first);
      EXPECT_EQ(parsed.data.size(), c.packets[i].second);
    }
  }
}

TEST(AddressMap, NamesTellTheValueApart) {
  // The low digit of the middle byte is not the part number: 0 is part 10, and A is part 11.
  EXPECT_EQ(Describe(Model::Gs, MakeAddress(0x40, 0x10, 0x30)), "Part 10 Vibrato Rate");
  EXPECT_EQ(Describe(Model::Gs, MakeAddress(0x40, 0x1A, 0x41)), "Part 11 Scale Tuning C#");
  EXPECT_EQ(Describe(Model::Gs, address::Assign(0, 1, 0)), "Part 1 BEND Pitch Control");
  EXPECT_EQ(Describe(Model::Gs, address::Drum(1, 2, 36)), "Drum Map 2 Level 36");
  // In nibble form a note takes two addresses, so a page of 128 holds 64 notes: 10 hex is note 8
  // of the second level page, 64 + 8 = 72.
  EXPECT_EQ(Describe(Model::Gs, MakeAddress(0x49, 0x03, 0x10)), "Drum Map 1 Level 72");
  EXPECT_EQ(Describe(Model::Gs, address::kVoiceReserve), "Voice Reserve Part 10");
  EXPECT_EQ(Describe(Model::Compatible, address::CompatiblePart(5)), "Compatible Part Channel 5");
  EXPECT_EQ(Describe(Model::Gs, MakeAddress(0x40, 0x11, 0x25)), "nowhere");
}

}  // namespace
}  // namespace tavlo::gs
