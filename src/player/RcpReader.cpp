#include "player/RcpReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <vector>

#include "gs/Checksum.h"

namespace tavlo::player {
namespace {

constexpr std::string_view kRcpSignature = "RCM-PC98V2.0(C)COME ON MUSIC";
constexpr std::string_view kG36Signature = "COME ON MUSIC RECOMPOSER RCP3.0";

// Where each layout keeps its header fields and how big its parts are.
struct LayoutFacts {
  size_t headerSize;  // the first track starts here
  size_t titleLength;
  size_t userExclusives;
  size_t trackHeaderSize;
  // Width of the little-endian length that opens a track. The track's other fields are found
  // relative to it, so it also shifts them.
  size_t trackLengthBytes;
  size_t eventSize;
};
// In both layouts the eight user exclusives end exactly where the header does: 406h + 8 * 30h =
// 586h, and B18h + 8 * 30h = C98h.
constexpr LayoutFacts kRcpFacts{0x586, 0x40, 0x406, 0x2C, 2, 4};
constexpr LayoutFacts kG36Facts{0xC98, 0x80, 0xB18, 0x2E, 4, 6};
constexpr size_t kTitleOffset = 0x20;
constexpr size_t kUserExclusiveSize = 0x30;  // a name of 18h bytes, then 18h bytes of data
constexpr size_t kUserExclusiveData = 0x18;

constexpr int kMaximumTracks = 36;
constexpr size_t kMaximumLoopDepth = 32;
// Ticks are counted in 64 bits and compared with this before they are stored in 32, so a song that
// is too long is refused instead of wrapping round to its start.
constexpr uint64_t kMaximumTick = std::numeric_limits<uint32_t>::max();

// Codes below 80h are not listed because they are notes, the code being the key. Codes from F0h up
// steer the walk or carry data and take no time; the others advance the track by their step.
enum Code : uint8_t {
  kUserExclusive1 = 0x90,
  kUserExclusive8 = 0x97,
  kTrackExclusive = 0x98,
  kRolandBase = 0xDD,
  kRolandParameter = 0xDE,
  kRolandDevice = 0xDF,
  kYamahaBase = 0xD0,
  kYamahaDevice = 0xD1,
  kYamahaParameter = 0xD2,
  kXgParameter = 0xD3,
  kMks7 = 0xDC,
  kBankAndProgram = 0xE2,
  kChannelChange = 0xE6,
  kTempoChange = 0xE7,
  kChannelPressure = 0xEA,
  kControlChange = 0xEB,
  kProgramChange = 0xEC,
  kKeyPressure = 0xED,
  kPitchBend = 0xEE,
  kContinuation = 0xF7,
  kLoopEnd = 0xF8,
  kLoopStart = 0xF9,
  kMeasureRepeat = 0xFC,
  kMeasureEnd = 0xFD,
  kTrackEnd = 0xFE,
};

// The bytes inside an exclusive stream that stand for something else.
enum StreamByte : uint8_t {
  // Data bytes of a MIDI exclusive stay below 80h, which leaves the values from 80h up free to act
  // as placeholders.
  kFirstValue = 0x80,
  kSecondValue = 0x81,
  kChannelNumber = 0x82,
  kChecksumStart = 0x83,
  kChecksum = 0x84,
  // The same value as kContinuation, but met in another place: this one is a byte within the
  // stream, the other the code of a whole command.
  kStreamEnd = 0xF7,
};

// Goes from the last byte to the first, so E0h 01h gives 1E0h = 480. The result holds four bytes
// at most; the callers pass two or four.
uint32_t Little(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// The sequencer keeps transpositions in seven bits, two's complement.
int Signed7(uint8_t value) { return value & 0x40 ? (value & 0x7F) - 128 : value & 0x7F; }

// One command in a form common to both layouts. What step, gate and velocity mean depends on the
// code: a loop end, for instance, keeps its repeat count in step.
struct Command {
  uint8_t code = 0;
  uint32_t step = 0;                 // ticks to the next command
  uint32_t gate = 0;                 // a note's length, or the first parameter
  uint8_t velocity = 0;              // or the second parameter
  std::span<const uint8_t> payload;  // what a continuation carries
  uint8_t First() const { return static_cast<uint8_t>(gate & 0xFF); }
};

// The layouts order the same fields differently: code, step, gate, velocity in four bytes, or
// code, velocity, step, gate in six with the step and gate two bytes wide. The event must have the
// full size of its layout. The payload overlaps the parameters, as a continuation uses those bytes
// as plain data, two or five at a time.
Command Decode(std::span<const uint8_t> event, RcpLayout layout) {
  Command c;
  c.code = event[0];
  if (layout == RcpLayout::Rcp) {
    c.step = event[1];
    c.gate = event[2];
    c.velocity = event[3];
    c.payload = event.subspan(2, 2);
  } else {
    c.velocity = event[1];
    c.step = Little(event.subspan(2, 2));
    c.gate = Little(event.subspan(4, 2));
    c.payload = event.subspan(1, 5);
  }
  return c;
}

// The user exclusives are views into the file, so a Header must not outlive the file's bytes.
struct Header {
  uint32_t ticksPerQuarter = 0;
  uint32_t beatsPerMinute = 0;
  uint8_t numerator = 0;
  uint8_t denominator = 0;
  int playBias = 0;
  int trackCount = 0;
  std::string title;
  std::array<std::span<const uint8_t>, 8> userExclusives;
};

// A track's settings with its events still undecoded in the file's bytes. The walker takes channel
// and port only as starting values, since a command can change them on the way.
struct TrackData {
  bool rhythm = false;
  int channel = -1;  // 0..15, -1 for none
  SongPort port = SongPort::A;
  int key = 0;
  int stepBias = 0;
  bool muted = false;
  std::span<const uint8_t> events;
};

// The field may fill its whole length without a zero; the string's own terminator then stops
// strlen. The bytes stay in the file's encoding.
std::string TitleOf(std::span<const uint8_t> field) {
  std::string title(field.begin(), field.end());
  title.resize(std::strlen(title.c_str()));
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

bool ReadHeader(std::span<const uint8_t> file, RcpLayout layout, Header& header,
                std::string& error) {
  const LayoutFacts& facts = layout == RcpLayout::Rcp ? kRcpFacts : kG36Facts;
  // This one check covers every fixed offset read below, as the last of them, the eighth user
  // exclusive, ends at headerSize.
  if (file.size() < facts.headerSize) {
    error = "a header cut short";
    return false;
  }
  header.title = TitleOf(file.subspan(kTitleOffset, facts.titleLength));
  if (layout == RcpLayout::Rcp) {
    // The high byte of the timebase lies apart from the low one: E0h here and 01h at 1E7h make
    // 480.
    header.ticksPerQuarter = file[0x1C0] | file[0x1E7] << 8;
    header.beatsPerMinute = file[0x1C1];
    header.numerator = file[0x1C2];
    header.denominator = file[0x1C3];
    header.playBias = Signed7(file[0x1C5]);
    // The first version of the format held no count and always 18 tracks.
    header.trackCount = file[0x1E6] == 0 ? 18 : file[0x1E6];
  } else {
    header.trackCount = static_cast<int>(Little(file.subspan(0x208, 2)));
    header.ticksPerQuarter = Little(file.subspan(0x20A, 2));
    header.beatsPerMinute = Little(file.subspan(0x20C, 2));
    header.numerator = file[0x20E];
    header.denominator = file[0x20F];
    header.playBias = Signed7(file[0x211]);
  }
  for (size_t i = 0; i < header.userExclusives.size(); ++i)
    header.userExclusives[i] = file.subspan(
        facts.userExclusives + i * kUserExclusiveSize + kUserExclusiveData, kUserExclusiveData);
  // A zero timebase gives ticks no length, and a zero tempo, refused next, would be a divisor in
  // ReadRcpSong and TempoChange.
  if (header.ticksPerQuarter == 0) {
    error = "a timebase of zero";
    return false;
  }
  if (header.beatsPerMinute == 0) {
    error = "a tempo of zero";
    return false;
  }
  if (header.trackCount > kMaximumTracks) {
    error = std::to_string(header.trackCount) + " tracks, at most 36 are played";
    return false;
  }
  return true;
}

bool ReadTracks(std::span<const uint8_t> file, RcpLayout layout, int count,
                std::vector<TrackData>& tracks, std::string& error) {
  const LayoutFacts& facts = layout == RcpLayout::Rcp ? kRcpFacts : kG36Facts;
  size_t at = facts.headerSize;
  for (int t = 0; t < count; ++t) {
    // A file cut after some of its tracks is damaged, not a shorter song.
    if (at >= file.size()) {
      error = "the file ends after " + std::to_string(t) + " of the " + std::to_string(count) +
              " tracks its header announces";
      return false;
    }
    const std::string name = "track " + std::to_string(t + 1) + ": ";
    const size_t left = file.size() - at;
    if (left < facts.trackHeaderSize) {
      error = name + "a header cut short";
      return false;
    }
    const uint32_t length = Little(file.subspan(at, facts.trackLengthBytes));
    if (length < facts.trackHeaderSize) {
      error = name + "a length shorter than its header";
      return false;
    }
    if (length > left) {
      error = name + "a length past the end of the file";
      return false;
    }
    const std::span<const uint8_t> bytes = file.subspan(at, length);
    const size_t fields = facts.trackLengthBytes + 1;  // after the length and the track number
    TrackData track;
    const uint8_t rhythm = bytes[fields];
    const uint8_t channel = bytes[fields + 1];
    const uint8_t key = bytes[fields + 2];
    track.rhythm = rhythm == 0x80 || key >= 0x80;
    if (channel < 0x20) {
      track.channel = channel & 0x0F;
      track.port = channel & 0x10 ? SongPort::B : SongPort::A;
    }
    track.key = track.rhythm ? 0 : Signed7(key);
    track.stepBias = static_cast<int8_t>(bytes[fields + 3]);
    track.muted = bytes[fields + 4] == 0x01;
    const size_t eventBytes = length - facts.trackHeaderSize;
    // A last event cut short is no event.
    track.events = bytes.subspan(facts.trackHeaderSize, eventBytes - eventBytes % facts.eventSize);
    tracks.push_back(track);
    at += length;
  }
  return true;
}

// Unfolds one track: walks its commands as the sequencer plays them (loops,
// measure repeats) and writes out every message with its tick.
class TrackWalker {
 public:
  // A dry walk finds the track's end and faults only and keeps nothing; the
  // other one appends the track's events and tempo changes to the song.
  TrackWalker(const TrackData& track, const Header& header, RcpLayout layout, Song& song,
              const RcpLimits& limits, uint64_t& steps, size_t& bytes,
              std::optional<uint64_t> fillUntil, bool dry)
      : dry_(dry),
        track_(track),
        header_(header),
        layout_(layout),
        facts_(layout == RcpLayout::Rcp ? kRcpFacts : kG36Facts),
        song_(song),
        limits_(limits),
        steps_(steps),
        bytes_(bytes),
        fillUntil_(fillUntil),
        channel_(track.channel),
        port_(track.port) {}

  std::string Walk() {
    std::string fault = Run(0, false);
    if (!fault.empty()) return fault;
    end_ = std::max(end_, Biased(tick_));
    if (fillUntil_) end_ = std::min(end_, *fillUntil_);
    return {};
  }
  uint64_t End() const { return end_; }
  // An endless loop was played once; a second walk with fillUntil repeats it
  // until the song's end.
  bool Endless() const { return endless_; }
  // The events the walk made (kept or not) and their bytes.
  size_t EventCount() const { return eventCount_; }
  size_t ByteCount() const { return byteCount_; }

 private:
  // Loops live in the Run that met their start, so a repeated measure cannot close a loop of the
  // code that called it.
  struct Loop {
    size_t start;
    uint64_t startTick;
    int64_t left = -1;  // repeats still to come; -1 until the loop's end is first met
  };
  static constexpr int64_t kEndlessLoop = -2;

  size_t Count() const { return track_.events.size() / facts_.eventSize; }
  Command At(size_t index) const {
    return Decode(track_.events.subspan(index * facts_.eventSize, facts_.eventSize), layout_);
  }
  // The step bias is applied only when a tick is written out; tick_ itself stays unbiased, so
  // clamping at the start does not shift later events. With a bias of -10, tick 4 becomes 0 and
  // tick 20 becomes 10.
  uint64_t Biased(uint64_t tick) const {
    const int64_t biased = static_cast<int64_t>(tick) + track_.stepBias;
    return biased < 0 ? 0 : static_cast<uint64_t>(biased);
  }

  // Plays from index; a repeated measure (measure) ends at its measure end.
  std::string Run(size_t index, bool measure) {
    std::vector<Loop> loops;
    while (index < Count()) {
      // Counts commands, not ticks: nested loops or repeats that take no time would never reach
      // the tick limit, and this is what ends them.
      if (++steps_ > limits_.steps) return "loops and repeats that unfold past the longest song";
      const Command c = At(index);
      // Leaves the while loop, not a switch, so a track end inside a repeated measure just ends
      // that repeat and the caller goes on.
      if (c.code == kTrackEnd) break;
      switch (c.code) {
        case kMeasureEnd:
          if (measure) return {};
          break;
        case kMeasureRepeat: {
          size_t target = 0;
          if (std::string fault = RepeatTarget(c, index, target); !fault.empty()) return fault;
          // A repeat inside a repeated measure hands over to the measure it
          // names; the first one's caller goes on after it.
          if (measure) {
            // Jumping instead of calling keeps Run at most two levels deep, however long a chain
            // of repeats is.
            index = target;
            continue;
          }
          if (std::string fault = Run(target, true); !fault.empty()) return fault;
          // An endless loop inside the repeated measure has reached the song's end, so the calling
          // level must stop as well.
          if (stopped_) return {};
          break;
        }
        case kLoopStart:
          if (loops.size() >= kMaximumLoopDepth) return "loops nested deeper than 32";
          loops.push_back({index + 1, tick_});
          break;
        case kLoopEnd: {
          // A loop end without a start is left out.
          if (loops.empty()) break;
          Loop& loop = loops.back();
          // The count is the number of times the loop plays in total. With 3, left becomes 2 at
          // the first end, two jumps back bring it to 0, and the third end drops the loop. A count
          // of 1 never jumps, and 0 means endless.
          if (loop.left == -1) loop.left = c.step == 0 ? kEndlessLoop : c.step - 1;
          if (loop.left == kEndlessLoop) {
            if (!fillUntil_) {
              // In the first walk the loop is dropped and the walk goes on behind it, so End()
              // gives the length with one pass and Endless() asks for the second walk.
              endless_ = true;
              loops.pop_back();
              break;
            }
            // An endless loop plays until the song ends, and the track with it.
            if (Biased(tick_) >= *fillUntil_ || tick_ == loop.startTick) {
              stopped_ = true;
              return {};
            }
            index = loop.start;
            continue;
          }
          if (loop.left > 0) {
            --loop.left;
            index = loop.start;
            continue;
          }
          loops.pop_back();
          break;
        }
        default:
          if (std::string fault = Play(c, index); !fault.empty()) return fault;
          // From F0h up the step byte is no duration. Adding a loop end's count here, for example,
          // would delay the rest of the track.
          if (c.code < 0xF0) {
            tick_ += c.step;
            if (tick_ > kMaximumTick) return "events beyond the longest song";
          }
          break;
      }
      ++index;
    }
    // Only the main run insists on closed loops: a repeated measure may end before the loop it
    // opened does.
    if (!measure && !loops.empty()) return "a loop without end";
    return {};
  }

  // Turns the repeat's reference into a command index. In the RCP layout an offset of 34h is 8
  // bytes behind the 2Ch header, so command 2, and an offset that is not on a command's boundary
  // is refused. In the other layout 32h means command 2 directly.
  std::string RepeatTarget(const Command& c, size_t index, size_t& target) const {
    int64_t at = 0;
    if (layout_ == RcpLayout::Rcp) {
      // The offset of the measure from the start of the track's header.
      const int64_t offset = static_cast<int64_t>(c.velocity) << 8 | c.First();
      const int64_t inData = offset - static_cast<int64_t>(facts_.trackHeaderSize);
      at = inData % static_cast<int64_t>(facts_.eventSize) == 0
               ? inData / static_cast<int64_t>(facts_.eventSize)
               : -1;
    } else {
      // The number of the measure's first command, counted from 30h.
      at = static_cast<int64_t>(c.gate) - 0x30;
    }
    // Only a target before the repeat itself is accepted, which also keeps the index within the
    // track.
    if (at == static_cast<int64_t>(index)) return "a measure repeat that refers to itself";
    if (at < 0 || at > static_cast<int64_t>(index))
      return "a measure repeat that refers to no earlier measure";
    target = static_cast<size_t>(at);
    return {};
  }

  bool Silent() const { return track_.muted || channel_ < 0; }

  std::string Play(const Command& c, size_t index) {
    if (c.code < 0x80) return Note(c);
    const uint8_t first = c.First() & 0x7F;
    const uint8_t second = c.velocity & 0x7F;
    if (c.code >= 0xC0 && c.code <= 0xCF) return YamahaShort(c.code, first, second);
    if (c.code >= kUserExclusive1 && c.code <= kUserExclusive8)
      return Exclusive(header_.userExclusives[c.code - kUserExclusive1], c.First(), c.velocity);
    switch (c.code) {
      case kTrackExclusive: {
        std::vector<uint8_t> stream;
        size_t i = index + 1;
        for (; i < Count(); ++i) {
          const Command next = At(i);
          if (next.code != kContinuation) break;
          stream.insert(stream.end(), next.payload.begin(), next.payload.end());
        }
        // Its end is an F7h in the stream or the next command; one that
        // runs into the end of the track was cut off.
        if (i == Count() && std::find(stream.begin(), stream.end(), kStreamEnd) == stream.end())
          return "an exclusive without its end";
        return Exclusive(stream, c.First(), c.velocity);
      }
      case kYamahaBase:
        yamahaAddress_[0] = first;
        yamahaAddress_[1] = second;
        return {};
      case kYamahaDevice:
        yamahaDevice_ = first;
        yamahaModel_ = second;
        return {};
      case kYamahaParameter:
      case kXgParameter: {
        const bool xg = c.code == kXgParameter;
        const std::array<uint8_t, 9> message{0xF0,
                                             0x43,
                                             xg ? uint8_t{0x10} : yamahaDevice_,
                                             xg ? uint8_t{0x4C} : yamahaModel_,
                                             yamahaAddress_[0],
                                             yamahaAddress_[1],
                                             first,
                                             second,
                                             0xF7};
        return Message(SongEventKind::Exclusive, message);
      }
      case kMks7: {
        const std::array<uint8_t, 7> message{0xF0,  0x41,   0x32, static_cast<uint8_t>(channel_),
                                             first, second, 0xF7};
        return Message(SongEventKind::Exclusive, message);
      }
      case kRolandBase:
        rolandAddress_[0] = first;
        rolandAddress_[1] = second;
        return {};
      case kRolandDevice:
        rolandDevice_ = first;
        rolandModel_ = second;
        return {};
      case kRolandParameter: {
        const uint8_t checksum =
            gs::ExclusiveChecksum(0u + rolandAddress_[0] + rolandAddress_[1] + first + second);
        const std::array<uint8_t, 11> message{
            0xF0,  0x41,   rolandDevice_, rolandModel_, 0x12, rolandAddress_[0], rolandAddress_[1],
            first, second, checksum,      0xF7};
        return Message(SongEventKind::Exclusive, message);
      }
      case kBankAndProgram:
        if (std::string fault = Channel(0xB0, {0x00, second}); !fault.empty()) return fault;
        return Channel(0xC0, {first});
      case kChannelChange:
        if (first == 0) {
          channel_ = -1;
        } else if (first <= 32) {
          channel_ = (first - 1) & 0x0F;
          port_ = first > 16 ? SongPort::B : SongPort::A;
        }
        return {};
      case kTempoChange:
        return TempoChange(c);
      case kChannelPressure:
        return Channel(0xD0, {first});
      case kControlChange:
        return Channel(0xB0, {first, second});
      case kProgramChange:
        return Channel(0xC0, {first});
      case kKeyPressure:
        return Channel(0xA0, {first, second});
      case kPitchBend:
        return Channel(0xE0, {first, second});
      default:
        // Comments, key signatures, continuations and commands for other
        // makers' instruments send nothing.
        return {};
    }
  }

  // A glide can reach past the last valid tick, so the tick is limited before it is cut to 32
  // bits.
  uint32_t TempoTick(uint64_t tick) const {
    return static_cast<uint32_t>(std::min(Biased(tick), kMaximumTick));
  }

  // The one-command parameter changes of Yamaha's FM instruments (DX, TX,
  // FB-01, TX81Z), on the track's channel.
  std::string YamahaShort(uint8_t code, uint8_t first, uint8_t second) {
    // The byte after the channel for each command from C0h; 0 for none.
    static constexpr std::array<uint8_t, 16> kSubStatus{
        0x08, 0x00, 0x04, 0x11, 0, 0, 0, 0x12, 0x13, 0x10, 0x10, 0x10, 0x1B, 0x18, 0x19, 0x1A};
    const auto channel = static_cast<uint8_t>(channel_);
    const auto index = static_cast<size_t>(code - 0xC0);
    std::vector<uint8_t> message{0xF0, 0x43};
    if (code == 0xC6) {  // FB-01 system parameters
      message.insert(message.end(), {0x75, channel, 0x10});
    } else if (code == 0xC1 || kSubStatus[index] != 0) {
      message.insert(message.end(), {static_cast<uint8_t>(0x10 | channel), kSubStatus[index]});
      if (code == 0xCA) message.push_back(0x7B);  // TX81Z system
      if (code == 0xCB) message.push_back(0x7C);  // TX81Z effect
    } else {
      return {};
    }
    message.insert(message.end(), {first, second, 0xF7});
    return Message(SongEventKind::Exclusive, message);
  }

  // The first parameter scales the song's tempo (40h: as written); a second
  // one above 0 glides there over that many ticks, in steps of at least a
  // tick and at most 16 steps.
  std::string TempoChange(const Command& c) {
    const uint8_t target = c.First();
    if (target == 0) return {};
    const auto microseconds = [&](uint64_t scale) {
      return static_cast<uint32_t>(60000000ull * 64 / (header_.beatsPerMinute * scale));
    };
    const uint64_t ticks = c.velocity;
    const uint64_t parts = std::min<uint64_t>(ticks, 16);
    if (std::string fault = Charge(std::max<uint64_t>(parts, 1) * sizeof(player::TempoChange));
        !fault.empty())
      return fault;
    if (dry_) {
      tempoScale_ = target;
      return {};
    }
    for (uint64_t i = 1; i < parts; ++i) {
      const int64_t scale = tempoScale_ + (target - tempoScale_) * static_cast<int64_t>(i) /
                                              static_cast<int64_t>(parts);
      song_.tempos.push_back(
          {TempoTick(tick_ + ticks * (i - 1) / parts), microseconds(static_cast<uint64_t>(scale))});
    }
    const uint64_t last = parts == 0 ? 0 : ticks * (parts - 1) / parts;
    song_.tempos.push_back({TempoTick(tick_ + last), microseconds(target)});
    tempoScale_ = target;
    return {};
  }

  std::string Note(const Command& c) {
    const int key = c.code + track_.key + (track_.rhythm ? 0 : header_.playBias);
    const uint8_t velocity = c.velocity & 0x7F;
    if (c.gate == 0 || velocity == 0 || key < 0 || key > 127 || Silent()) return {};
    const auto note = static_cast<uint8_t>(key);
    uint64_t off = Biased(tick_ + c.gate);
    if (fillUntil_) off = std::min(off, *fillUntil_);
    // A note that the step bias moves to the start keeps at least a tick.
    off = std::max(off, Biased(tick_) + 1);
    // A note struck while the same key still sounds on the channel is tied
    // to it, as the sequencer plays it: no second note-on, and the held note
    // ends where the last one tied to it does.
    Sounding& sounding = sounding_[static_cast<size_t>(port_)][static_cast<size_t>(channel_)][note];
    if (sounding.off != kNotSounding && sounding.off > Biased(tick_)) {
      sounding.off = off;
      if (!dry_) song_.events[sounding.index].tick = static_cast<uint32_t>(off);
      end_ = std::max(end_, off);
      return {};
    }
    if (std::string fault = Channel(0x90, {note, velocity}); !fault.empty()) return fault;
    const std::array<uint8_t, 3> noteOff{static_cast<uint8_t>(0x80 | channel_), note, 0x00};
    if (std::string fault = Add(off, true, SongEventKind::Message, noteOff); !fault.empty())
      return fault;
    sounding = {off, song_.events.size() - 1};  // the index of a dry walk is never used
    return {};
  }

  // A status byte joined with channel -1 would be garbage, so the silence test has to come before
  // the message is built.
  std::string Channel(uint8_t status, std::initializer_list<uint8_t> data) {
    if (Silent()) return {};
    std::vector<uint8_t> message{static_cast<uint8_t>(status | channel_)};
    message.insert(message.end(), data.begin(), data.end());
    return Message(SongEventKind::Message, message);
  }

  // An exclusive stream as the sequencer keeps it: data bytes without the
  // leading F0h, up to F7h, with bytes standing for the command's two
  // values, the channel, and the start and the value of a checksum.
  std::string Exclusive(std::span<const uint8_t> stream, uint8_t firstValue, uint8_t secondValue) {
    if (Silent()) return {};
    std::vector<uint8_t> message{0xF0};
    unsigned sum = 0;
    const auto put = [&](uint8_t value) {
      message.push_back(value & 0x7F);
      sum += value & 0x7F;
    };
    for (uint8_t b : stream) {
      if (b == kStreamEnd) break;
      switch (b) {
        case kFirstValue:
          put(firstValue);
          break;
        case kSecondValue:
          put(secondValue);
          break;
        case kChannelNumber:
          put(static_cast<uint8_t>(channel_));
          break;
        case kChecksumStart:
          sum = 0;
          break;
        case kChecksum:
          message.push_back(gs::ExclusiveChecksum(sum));
          break;
        default:
          // Other status bytes cannot be inside a message.
          if (b < 0x80) put(b);
          break;
      }
    }
    if (message.size() == 1) return {};
    message.push_back(0xF7);
    return Message(SongEventKind::Exclusive, message);
  }

  std::string Message(SongEventKind kind, std::span<const uint8_t> message) {
    if (Silent()) return {};
    return Add(Biased(tick_), false, kind, message);
  }

  // Counts what a new entry takes toward the song's limit: in the dry walk,
  // which sees every entry the song will keep.
  std::string Charge(size_t size) {
    if (!dry_) return {};
    bytes_ += size;
    return bytes_ > limits_.bytes ? "a song larger than the player holds" : std::string();
  }

  std::string Add(uint64_t tick, bool noteOff, SongEventKind kind,
                  std::span<const uint8_t> message) {
    if (message.empty() || (fillUntil_ && tick >= *fillUntil_ && !noteOff)) return {};
    if (tick > kMaximumTick) return "events beyond the longest song";
    end_ = std::max(end_, tick);
    ++eventCount_;
    byteCount_ += message.size();
    if (dry_) return Charge(2 * sizeof(SongEvent) + message.size());
    SongEvent event;
    event.tick = static_cast<uint32_t>(tick);
    event.port = port_;
    event.kind = kind;
    event.offset = static_cast<uint32_t>(song_.bytes.size());
    event.length = static_cast<uint32_t>(message.size());
    song_.bytes.insert(song_.bytes.end(), message.begin(), message.end());
    song_.events.push_back(event);
    return {};
  }

  bool dry_;
  const TrackData& track_;
  const Header& header_;
  RcpLayout layout_;
  const LayoutFacts& facts_;
  Song& song_;
  const RcpLimits& limits_;
  uint64_t& steps_;
  size_t& bytes_;
  std::optional<uint64_t> fillUntil_;
  int channel_;
  SongPort port_;
  // The Roland device and address that the parameter command writes to,
  // GS unless the track sets others.
  uint8_t rolandDevice_ = 0x10;
  uint8_t rolandModel_ = 0x42;
  std::array<uint8_t, 2> rolandAddress_{0x40, 0x00};
  // The same for Yamaha's address and parameter command (XG by default).
  uint8_t yamahaDevice_ = 0x10;
  uint8_t yamahaModel_ = 0x4C;
  std::array<uint8_t, 2> yamahaAddress_{0x00, 0x00};
  int64_t tempoScale_ = 64;  // the last tempo change this track made
  uint64_t tick_ = 0;
  uint64_t end_ = 0;
  bool endless_ = false;
  bool stopped_ = false;
  size_t eventCount_ = 0;
  size_t byteCount_ = 0;
  // Per port, channel and key: the note-off of the note that sounds last,
  // its tick and its place among the song's events.
  static constexpr uint64_t kNotSounding = std::numeric_limits<uint64_t>::max();
  struct Sounding {
    uint64_t off = kNotSounding;
    size_t index = 0;
  };
  using KeyTable = std::array<Sounding, 128>;
  std::array<std::array<KeyTable, 16>, 2> sounding_{};
};

// MIDI gives the denominator as a power of two: 8 gives 3. Zero and values such as 3 give -1, and
// the song then simply has no time signature.
int DenominatorPower(uint8_t denominator) {
  for (int power = 0; power <= 6; ++power)
    if (denominator == 1 << power) return power;
  return -1;
}

}  // namespace

std::optional<RcpLayout> RcpLayoutOf(std::span<const uint8_t> file) {
  const auto startsWith = [&](std::string_view signature) {
    return file.size() >= signature.size() &&
           std::memcmp(file.data(), signature.data(), signature.size()) == 0;
  };
  if (startsWith(kRcpSignature)) return RcpLayout::Rcp;
  if (startsWith(kG36Signature)) return RcpLayout::G36;
  return std::nullopt;
}

namespace {

// A dot counts only in the last part of the path, so "songs.d/tune" has no extension.
std::string UpperExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string extension(path.substr(dot + 1));
  for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return extension;
}

}  // namespace

bool HasRcpExtension(std::string_view path) {
  const std::string extension = UpperExtension(path);
  return extension == "RCP" || extension == "R36" || extension == "G18" || extension == "G36";
}

// The layout decides first and the extension only chooses within it: a file in the RCP layout that
// is named .g36 is still called RCP.
std::string RcpFormatName(std::string_view path, RcpLayout layout) {
  const std::string extension = UpperExtension(path);
  if (layout == RcpLayout::Rcp) return extension == "R36" ? "R36" : "RCP";
  return extension == "G18" ? "G18" : "G36";
}

std::optional<Song> ReadRcpSong(std::span<const uint8_t> file, RcpLayout layout, std::string& error,
                                const RcpLimits& limits) {
  Header header;
  if (!ReadHeader(file, layout, header, error)) return std::nullopt;
  std::vector<TrackData> tracks;
  if (!ReadTracks(file, layout, header.trackCount, tracks, error)) return std::nullopt;

  Song song;
  song.format = 1;
  song.ticksPerQuarter = header.ticksPerQuarter;
  song.trackCount = static_cast<int>(tracks.size());
  song.title = header.title;
  song.tempos.push_back({0, static_cast<uint32_t>(60000000u / header.beatsPerMinute)});
  if (const int power = DenominatorPower(header.denominator); header.numerator > 0 && power >= 0)
    song.timeSignatures.push_back({0, header.numerator, static_cast<uint8_t>(power)});

  // A dry walk of every track first finds where each ends, whether it loops
  // endlessly and what it makes (endless loops again, repeated until the
  // song's end); the song then takes room for that once, and the second
  // walk appends each track's events to it: no event is kept twice.
  uint64_t steps = 0;
  size_t bytes = 0;
  std::vector<bool> endless(tracks.size());
  std::vector<size_t> counts(tracks.size()), byteCounts(tracks.size());
  uint64_t finiteEnd = 0, anyEnd = 0;
  bool anyFinite = false;
  // The same walk again takes no more steps than the first.
  uint64_t again = 0;
  const auto walk = [&](size_t t, std::optional<uint64_t> fillUntil, bool dry,
                        uint64_t& stepCount) {
    TrackWalker walker(tracks[t], header, layout, song, limits, stepCount, bytes, fillUntil, dry);
    if (std::string fault = walker.Walk(); !fault.empty()) {
      error = "track " + std::to_string(t + 1) + ": " + fault;
      return false;
    }
    endless[t] = walker.Endless();
    counts[t] = walker.EventCount();
    byteCounts[t] = walker.ByteCount();
    if (!fillUntil) {
      anyEnd = std::max(anyEnd, walker.End());
      if (!endless[t]) {
        finiteEnd = std::max(finiteEnd, walker.End());
        anyFinite = true;
      }
    }
    return true;
  };
  for (size_t t = 0; t < tracks.size(); ++t)
    if (!walk(t, std::nullopt, true, steps)) return std::nullopt;
  // Endless loops repeat until the longest track that ends has ended (or,
  // when every track loops endlessly, the longest of them). A song of no
  // length keeps what its tracks play at the start.
  const uint64_t songEnd = anyFinite ? finiteEnd : anyEnd;
  std::vector<bool> repeated(tracks.size());
  for (size_t t = 0; t < tracks.size(); ++t) {
    repeated[t] = endless[t] && songEnd > 0;
    if (repeated[t] && !walk(t, songEnd, true, steps)) return std::nullopt;
  }
  size_t eventCount = 0, byteCount = 0;
  for (size_t t = 0; t < tracks.size(); ++t) {
    eventCount += counts[t];
    byteCount += byteCounts[t];
  }
  song.events.reserve(eventCount);
  song.bytes.reserve(byteCount);
  for (size_t t = 0; t < tracks.size(); ++t)
    if (!walk(t, repeated[t] ? std::optional<uint64_t>(songEnd) : std::nullopt, false, again))
      return std::nullopt;

  // In time order; at one tick, note-offs first, so that a note struck again
  // at once is not cut, and otherwise as the tracks were walked: the bytes
  // of each event lie after those of every event walked before it.
  const auto noteOff = [&song](const SongEvent& e) {
    return e.kind == SongEventKind::Message && (song.bytes[e.offset] & 0xF0) == 0x80;
  };
  std::sort(song.events.begin(), song.events.end(), [&](const SongEvent& a, const SongEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    const bool offA = noteOff(a), offB = noteOff(b);
    if (offA != offB) return offA;
    return a.offset < b.offset;
  });
  if (!song.events.empty()) song.endTick = song.events.back().tick;
  song.endTick = static_cast<uint32_t>(std::max<uint64_t>(song.endTick, songEnd));
  std::stable_sort(song.tempos.begin(), song.tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  return song;
}

// A file that has only the name is claimed as well, so that the user gets this format's error
// message for it.
bool IsRcpSongFile(std::string_view path, std::span<const uint8_t> file) {
  if (RcpLayoutOf(file)) return true;
  // A Standard MIDI File keeps being one whatever its name.
  return HasRcpExtension(path) && !(file.size() >= 4 && std::memcmp(file.data(), "MThd", 4) == 0);
}

std::optional<Song> ReadRcpSongFile(const std::string& path, std::span<const uint8_t> file,
                                    std::string& error) {
  const auto layout = RcpLayoutOf(file);
  const std::string name = RcpFormatName(path, layout.value_or(RcpLayout::Rcp));
  // Stands when no signature was found; otherwise ReadRcpSong replaces it with its own reason.
  std::string reason = "no header of the format";
  std::optional<Song> song;
  if (layout) song = ReadRcpSong(file, *layout, reason);
  if (!song)
    error = path + ": not " + (name[0] == 'G' ? "a " : "an ") + name + " song (" + reason + ")";
  return song;
}

}  // namespace tavlo::player
