/*
 * Gives a model's setup its sending order and its times, and writes it as a MIDI file, alone or in
 * front of a song. SetupAsSent orders the messages, LayOutSetup gives them ticks and a length in
 * whole measures, and both file writers put that result in a track of its own. In a song, the
 * length is the shift added to the tempo map, the time signatures and the events kept. The ticks
 * are right at 120 bpm, which is why both files set that tempo at tick 0.
 */
#include "files/SetupSmf.h"

#include <algorithm>

#include "gs/Exclusive.h"
#include "host/outputs/PacedOutput.h"
#include "smf/SmfWriter.h"

namespace tavlo::files {

namespace {

constexpr int kBitsPerByte = 10;
constexpr int kBaud = 31250;
constexpr uint32_t kBeatsPerMeasure = 4;
constexpr std::string_view kSetupTrackName = "GS setup";

// How long a message keeps the cable and the module busy, in microseconds:
// its bytes on the cable, then the gap a paced output leaves after it.
int64_t BusyTime(const Message& message) {
  constexpr host::outputs::PacingGaps kGaps{};
  // The reset is asked for first: it begins with F0h too and would otherwise get the gap of any
  // exclusive message.
  const std::chrono::microseconds gap =
      host::outputs::PacedOutput::IsGsReset(message) ? kGaps.afterGsReset
      : !message.empty() && message[0] == 0xF0       ? kGaps.afterExclusive
                                                     : kGaps.afterChannelMessage;
  // 11 bytes take 11 * 10 * 1,000,000 / 31250 = 3520 microseconds before the gap. The size is
  // widened first, since the product passes 32 bits from 215 bytes on.
  return static_cast<int64_t>(message.size()) * kBitsPerByte * 1'000'000 / kBaud + gap.count();
}

uint32_t TicksOf(int64_t microseconds, uint32_t ticksPerQuarter) {
  // Rounded up: a message never comes before its time.
  const int64_t quarter = kSetupMicrosecondsPerQuarter;
  // At 480 ticks, 3520 microseconds are 3.38 ticks and become 4.
  return static_cast<uint32_t>((microseconds * ticksPerQuarter + quarter - 1) / quarter);
}

bool IsDrumMapMessage(const Message& message) {
  const gs::Exclusive parsed = gs::ParseExclusive(message);
  if (parsed.status != gs::Exclusive::Status::Valid) return false;
  const gs::Block* block = gs::FindBlock(parsed.model, parsed.address);
  return block != nullptr && block->area == gs::Area::Drum;
}

void AddSetupMessages(smf::SmfTrack& track, const SetupMeasure& setup) {
  track.Name(0, kSetupTrackName);
  for (const SetupMeasure::Timed& timed : setup.messages) track.Message(timed.tick, timed.message);
  track.EndAt(setup.ticks);
}

}  // namespace

SetupMeasure LayOutSetup(std::vector<Message> messages, uint32_t ticksPerQuarter) {
  SetupMeasure setup;
  uint32_t tick = 0;
  for (Message& message : messages) {
    // The time is taken before the message is moved away on the next line.
    const uint32_t next = tick + TicksOf(BusyTime(message), ticksPerQuarter);
    setup.messages.push_back({tick, std::move(message)});
    tick = next;
  }
  const uint32_t measure = kBeatsPerMeasure * ticksPerQuarter;
  // With measures of 1920 ticks, an end at tick 2000 gives 2 measures, 3840 ticks; an empty setup
  // still gets one.
  setup.ticks = std::max<uint32_t>(1, (tick + measure - 1) / measure) * measure;
  return setup;
}

std::vector<Message> SetupAsSent(const params::ParameterModel& model) {
  // A program change on a rhythm part brings the kit's own drum map: the
  // drum setup (and what comes after it) follows the channel messages.
  std::vector<Message> exclusives = SetupExclusives(model);
  // The GS reset heads the exclusives and so stays in front of the channel messages. Without a
  // drum packet the split is at the end, and the channel messages come last.
  const auto drums = std::find_if(exclusives.begin(), exclusives.end(), IsDrumMapMessage);
  std::vector<Message> messages(exclusives.begin(), drums);
  std::vector<Message> channel = SetupChannelMessages(model);
  messages.insert(messages.end(), channel.begin(), channel.end());
  messages.insert(messages.end(), drums, exclusives.end());
  return messages;
}

std::vector<player::SongEvent>::const_iterator FirstNoteOn(const player::Song& song) {
  return std::find_if(song.events.begin(), song.events.end(), [&](const player::SongEvent& event) {
    // The length is tested before the third byte is read. A note-on of velocity 0 is a note-off
    // and does not end the setup.
    if (event.kind != player::SongEventKind::Message || event.length < 3) return false;
    const uint8_t* bytes = song.bytes.data() + event.offset;
    return (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0;
  });
}

std::string SetupSmfFile(const params::ParameterModel& model) {
  const SetupMeasure setup = LayOutSetup(SetupAsSent(model), kSetupTicksPerQuarter);
  std::vector<smf::SmfTrack> tracks(1);
  tracks[0].Tempo(0, kSetupMicrosecondsPerQuarter);
  tracks[0].TimeSignature(0, 4, 2);
  AddSetupMessages(tracks[0], setup);
  return smf::SmfFile(1, kSetupTicksPerQuarter, tracks);
}

std::optional<std::string> SongWithSetup(const player::Song& song,
                                         const params::ParameterModel& model, std::string& error) {
  // A division above 7FFFh has the bit that marks SMPTE time in a MIDI file; zero would make the
  // measure in LayOutSetup zero and divide by it.
  if (song.ticksPerQuarter == 0 || song.ticksPerQuarter > 0x7FFF) {
    error = "SMPTE-timed song.";
    return std::nullopt;
  }
  const SetupMeasure setup = LayOutSetup(SetupAsSent(model), song.ticksPerQuarter);
  const uint32_t shift = setup.ticks;

  // The conductor track keeps the song's title and tempo map, moved after
  // the setup's bars at 120 bpm; the setup is a track of its own.
  std::vector<smf::SmfTrack> tracks(2);
  smf::SmfTrack& conductor = tracks[0];
  conductor.Name(0, song.title);
  conductor.Tempo(0, kSetupMicrosecondsPerQuarter);
  conductor.TimeSignature(0, 4, 2);
  // Tempos and signatures come from lists of their own, so those before the first note are kept
  // although the messages there are dropped.
  for (const player::TempoChange& tempo : song.tempos)
    conductor.Tempo(tempo.tick + shift, tempo.microsecondsPerQuarter);
  for (const player::TimeSignature& signature : song.timeSignatures)
    conductor.TimeSignature(signature.tick + shift, signature.numerator,
                            signature.denominatorPower);
  AddSetupMessages(tracks[1], setup);

  const auto firstNote = FirstNoteOn(song);
  const bool portB = std::any_of(firstNote, song.events.end(), [](const player::SongEvent& e) {
    return e.port == player::SongPort::B;
  });
  std::array<smf::SmfTrack, 2> ports;
  if (portB) {
    ports[0].Port(0, 0);
    ports[1].Port(0, 1);
  }
  // Events keep their distance from the song's start: a first note at tick 960 lands at shift +
  // 960, and the time of the dropped messages remains.
  for (auto event = firstNote; event != song.events.end(); ++event) {
    smf::SmfTrack& track = ports[event->port == player::SongPort::B ? 1 : 0];
    const std::span<const uint8_t> bytes(song.bytes.data() + event->offset, event->length);
    if (event->kind == player::SongEventKind::Escape)
      track.Escape(event->tick + shift, bytes);
    else
      track.Message(event->tick + shift, bytes);
  }
  const uint32_t end = std::max(song.endTick, song.events.empty() ? 0 : song.events.back().tick);
  ports[0].EndAt(end + shift);
  ports[1].EndAt(end + shift);
  tracks.push_back(ports[0]);
  if (portB) tracks.push_back(ports[1]);
  return smf::SmfFile(1, static_cast<uint16_t>(song.ticksPerQuarter), tracks);
}

}  // namespace tavlo::files
