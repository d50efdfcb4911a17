/*
 * Keeps a copy of one port's GS module memory in step with the messages sent to it, and publishes
 * the bytes that change in the shared area. Exclusives are applied to the memory directly; the
 * controllers that are also part values are turned into data sets first, so both ways of setting a
 * value end in the same place. From that memory come the controller values and the data sets that
 * rebuild the module's state, found by comparing it with a memory fresh from a reset. Playback
 * sends those between a reset, or a pause, and the music that follows.
 */
#include "player/ModuleState.h"

#include <algorithm>
#include <iterator>

#include "gs/Exclusive.h"

namespace tavlo::player {
namespace {

using gs::GsPart;

// The controllers a GS module keeps as part values.
struct PartController {
  int number;
  GsPart parameter;
};
constexpr PartController kPartControllers[] = {
    {7, GsPart::Level},
    {10, GsPart::Pan},
    {91, GsPart::ReverbSend},
    {93, GsPart::ChorusSend},
};

// The blocks a GS reset leaves at their defaults unless a message said
// otherwise; the display and the compatible parts are no sound state.
bool Restored(const gs::Block& block, bool drums) {
  // Negative storage means the block has no place in the memory's bytes, so there is nothing to
  // compare; Differences relies on this when it uses storage as an offset.
  if (block.storage < 0) return false;
  if (block.area == gs::Area::Drum) return drums;
  return !drums && (block.area == gs::Area::System || block.area == gs::Area::Part ||
                    block.area == gs::Area::Assign);
}

// A module's memory right after a GS reset.
const gs::GsMemory& AfterReset() {
  // Built on first use and shared by all instances; it is only ever read.
  static const gs::GsMemory reset;
  return reset;
}

}  // namespace

// The area is held by pointer, so a ModuleState can be assigned over, as Playback does when it
// seeks; the area must outlive it. Nothing is published here: that takes PublishAll or a followed
// message.
ModuleState::ModuleState(const host::GsMemoryArea& area, int port) : area_(&area), port_(port) {
  // 0 is a bank a song can select, so "none yet" needs a value outside the data bytes.
  bank_.fill(-1);
}

void ModuleState::PublishAll() const { area_->Publish(port_, 0, memory_.Bytes()); }

void ModuleState::Publish(const gs::GsUpdate& update) const {
  // A reset can change any byte, so the whole memory goes out instead of single ranges.
  if (update.kind == gs::GsUpdate::Kind::Reset) {
    PublishAll();
    return;
  }
  const std::span<const uint8_t> bytes = memory_.Bytes();
  for (const gs::AddressRange& range : update.Ranges()) {
    const int at = gs::GsMemory::StorageOf(range.model, range.first);
    // A range with no place in the memory has nothing to publish.
    if (at < 0) continue;
    const auto first = static_cast<size_t>(at);
    // Cut to the end of the memory, since subspan must not reach past it.
    const size_t count = std::min(static_cast<size_t>(range.count), bytes.size() - first);
    area_->Publish(port_, first, bytes.subspan(first, count));
  }
}

void ModuleState::SetPartValue(int channel, GsPart parameter, uint8_t value) {
  for (int part = 0; part < gs::kParts; ++part) {
    // Several parts may receive one channel, and each gets the value. Parts that already hold it
    // are skipped, which saves publishing bytes that did not change.
    if (!memory_.Receives(part, channel) || memory_.Part(part, parameter) == value) continue;
    const gs::Address address = gs::address::PartValue(part, static_cast<int>(parameter));
    const uint8_t data[] = {value};
    Publish(memory_.Apply(gs::DataSet(gs::Model::Gs, address, data)));
  }
}

bool ModuleState::Follow(std::span<const uint8_t> message) {
  // Cleared before any return, so WasReset speaks only of the latest message, even one too short
  // to use.
  wasReset_ = false;
  if (message.size() < 2) return false;
  const uint8_t status = message[0];
  if (status == 0xF0) {
    const gs::GsUpdate update = memory_.Apply(message);
    wasReset_ = update.kind == gs::GsUpdate::Kind::Reset;
    Publish(update);
    return update.kind == gs::GsUpdate::Kind::Part || update.kind == gs::GsUpdate::Kind::Reset;
  }
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0xB0: {
      if (message.size() < 3) return false;
      // Bank select is only noted here; the parts keep their old bank until a program change
      // comes.
      if (message[1] == 0) bank_[static_cast<size_t>(channel)] = message[2];
      for (const PartController& controller : kPartControllers)
        if (controller.number == message[1])
          SetPartValue(channel, controller.parameter, message[2]);
      return false;
    }
    case 0xC0: {
      // The bank goes into the parts before the program is applied, so the program change finds it
      // there. After B0 00 08 and C0 05, the parts on the first channel get bank 8 and then
      // program 5. The noted bank stays for later program changes.
      if (const int bank = bank_[static_cast<size_t>(channel)]; bank >= 0)
        SetPartValue(channel, GsPart::ToneBank, static_cast<uint8_t>(bank));
      Publish(memory_.Apply(message));
      return false;
    }
    default:
      return false;
  }
}

std::vector<ModuleState::ControlChange> ModuleState::PartControllers() const {
  std::vector<ControlChange> out;
  out.reserve(16 * std::size(kPartControllers));
  for (int c = 0; c < 16; ++c)
    for (const PartController& controller : kPartControllers)
      if (const int value = Controller(c, controller.number); value >= 0)
        out.push_back({static_cast<uint8_t>(0xB0 | c), static_cast<uint8_t>(controller.number),
                       static_cast<uint8_t>(value)});
  return out;
}

// Changes only the copy that goes out. Playback follows the unscaled message first, so the memory
// keeps the song's own level and a later volume change starts from that, not from a value already
// scaled.
Message ModuleState::AtVolume(std::span<const uint8_t> message, int percent) {
  Message out(message.begin(), message.end());
  if (percent == 100) return out;
  const gs::Exclusive parsed = gs::ParseExclusive(message);
  if (parsed.status != gs::Exclusive::Status::Valid || parsed.command != gs::Command::DataSet ||
      parsed.model != gs::Model::Gs)
    return out;
  const gs::Block* block = gs::FindBlock(parsed.model, parsed.address);
  if (block == nullptr || block->area != gs::Area::Part) return out;
  std::vector<uint8_t> data(parsed.data.begin(), parsed.data.end());
  const gs::Address level = block->start + static_cast<gs::Address>(GsPart::Level);
  // The data set may start after the level or end before it. This test also keeps the index below
  // in range: a data set that starts two addresses before the level has it at index 2.
  if (level < parsed.address || level >= parsed.address + data.size()) return out;
  uint8_t& value = data[level - parsed.address];
  value = ChannelState::Scaled(value, percent);
  // Built anew because a changed value needs a new checksum.
  return gs::DataSet(parsed.model, parsed.address, data, parsed.device);
}

int ModuleState::Controller(int channel, int number) const {
  for (const PartController& controller : kPartControllers) {
    if (controller.number != number) continue;
    for (int part = 0; part < gs::kParts; ++part)
      if (memory_.Receives(part, channel)) return memory_.Part(part, controller.parameter);
  }
  return -1;
}

int ModuleState::ControllerDefault(int number) {
  // Part 0 of the reset memory stands for every part; a number outside the table gives -1.
  for (const PartController& controller : kPartControllers)
    if (controller.number == number) return AfterReset().Part(0, controller.parameter);
  return -1;
}

// Runs of values that differ from the reset's, each in one data set; a
// run stops at a value at its default and at a block's end.
std::vector<Message> ModuleState::Differences(const gs::GsMemory& memory, bool drums) {
  std::vector<Message> out;
  // Both memories have the same layout, so one offset finds the same value in each.
  const std::span<const uint8_t> now = memory.Bytes(), initial = AfterReset().Bytes();
  for (const gs::Block& block : gs::Blocks()) {
    if (!Restored(block, drums)) continue;
    for (const gs::Field& field : block.fields) {
      // Fields that cannot be both read and written are not sent back.
      if (field.access != gs::Access::ReadWrite) continue;
      // The channel's own bank select and program change bring the tone back.
      if (block.area == gs::Area::Part && field.at <= static_cast<uint16_t>(GsPart::Program))
        continue;
      // The part values that are controllers go as the channel's controllers.
      if (block.area == gs::Area::Part &&
          std::any_of(std::begin(kPartControllers), std::end(kPartControllers),
                      [&](const PartController& c) {
                        return static_cast<uint16_t>(c.parameter) == field.at;
                      }))
        continue;
      std::vector<uint8_t> run;
      gs::Address runStart = 0;
      const auto flush = [&] {
        if (!run.empty()) out.push_back(gs::DataSet(block.model, runStart, run));
        run.clear();
      };
      for (int value = 0; value < field.count; ++value) {
        // Values are compared whole, field.size bytes at a time, so a value of several bytes is
        // never split between two data sets.
        const size_t at = static_cast<size_t>(block.storage) + field.Offset() +
                          static_cast<size_t>(value * field.size);
        const bool differs = !std::equal(now.begin() + static_cast<std::ptrdiff_t>(at),
                                         now.begin() + static_cast<std::ptrdiff_t>(at + field.size),
                                         initial.begin() + static_cast<std::ptrdiff_t>(at));
        // A run also ends when the next value would take it past kPacketBytes; that value then
        // opens the next run. With two-byte values of which 0, 1 and 3 differ, the result is four
        // bytes at the field's start and two bytes at its start plus 6.
        if (!differs || run.size() + field.size > static_cast<size_t>(gs::GsMemory::kPacketBytes)) {
          flush();
          if (!differs) continue;
        }
        if (run.empty())
          runStart = block.start + field.Offset() + static_cast<gs::Address>(value * field.size);
        run.insert(run.end(), now.begin() + static_cast<std::ptrdiff_t>(at),
                   now.begin() + static_cast<std::ptrdiff_t>(at + field.size));
      }
      // The run belongs to one field, so what is left goes out before the next field begins.
      flush();
    }
  }
  return out;
}

// A module still as the reset left it gives an empty list from both of these. The drum maps are
// separate so that the caller can send the program changes in between.
std::vector<Message> ModuleState::SetUp() const { return Differences(memory_, false); }
std::vector<Message> ModuleState::DrumSetUp() const { return Differences(memory_, true); }

}  // namespace tavlo::player
