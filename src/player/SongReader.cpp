/*
 * Reads a song file into one time-ordered event list with its tempo and time signature lists. The
 * header is read first, then one TrackReader per track chunk appends to the shared song and to a
 * common event list, which is sorted by tick once the last track is in. All reads go through a
 * Cursor that refuses to pass the end of its span. Inside a track a fault travels up as text,
 * empty for success, and the first one ends the whole read.
 */
#include "player/SongReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "host/AtomicFile.h"
#include "player/RcpReader.h"

namespace tavlo::player {
namespace {

// Ticks beyond this would make the scaled times of the tempo map overflow;
// no real song comes near (it is days long at any division).
constexpr uint64_t kMaximumTick = std::numeric_limits<uint32_t>::max();

// A read position inside a span; every read checks what is left first.
class Cursor {
 public:
  // Holds a view, so the bytes must outlive the cursor and the spans taken from it.
  explicit Cursor(std::span<const uint8_t> data) : data_(data) {}

  size_t Left() const { return data_.size() - position_; }
  bool AtEnd() const { return position_ == data_.size(); }
  bool Byte(uint8_t& value) {
    if (AtEnd()) return false;
    value = data_[position_++];
    return true;
  }
  bool Peek(uint8_t& value) const {
    if (AtEnd()) return false;
    value = data_[position_];
    return true;
  }
  // Compares the count with what is left instead of adding it to the position, so a huge length
  // cannot wrap round. A failed take leaves the position where it was.
  bool Take(size_t count, std::span<const uint8_t>& out) {
    if (count > Left()) return false;
    out = data_.subspan(position_, count);
    position_ += count;
    return true;
  }
  bool Skip(size_t count) {
    std::span<const uint8_t> ignored;
    return Take(count, ignored);
  }
  // Numbers are stored high byte first: 01h E0h is 480.
  bool Word(uint16_t& value) {
    std::span<const uint8_t> b;
    if (!Take(2, b)) return false;
    value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
  }
  bool Long(uint32_t& value) {
    std::span<const uint8_t> b;
    if (!Take(4, b)) return false;
    value = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
            static_cast<uint32_t>(b[2]) << 8 | b[3];
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
};

// A variable-length quantity: at most four bytes, seven bits each. Returns
// the fault, or an empty text.
std::string ReadVariableLength(Cursor& cursor, uint32_t& value) {
  // The high bit of a byte says that another follows: 81h 48h gives 1 * 128 + 72 = 200. The
  // longest form reaches 0FFFFFFFh.
  value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (!cursor.Byte(b)) return "ends inside an event";
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return {};
  }
  return "a variable-length number longer than four bytes";
}

// Holds for channel messages only, so the status must be below F0h.
int DataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

struct TrackEvent {
  SongEvent event;
  size_t track;
};

// Reads one track chunk. The tick, running status and port start afresh with each reader, while
// the song and the event list are shared by all tracks.
class TrackReader {
 public:
  TrackReader(Song& song, std::vector<TrackEvent>& events, size_t track)
      : song_(song), events_(events), track_(track) {}

  bool Read(std::span<const uint8_t> chunk, std::string& error) {
    Cursor cursor(chunk);
    while (!cursor.AtEnd()) {
      const std::string fault = ReadEvent(cursor);
      // The end-of-track mark comes back by the same route as a fault but stops the loop without
      // an error; bytes after it are ignored. A track that runs out of bytes between events is
      // accepted without the mark.
      if (fault == kEndOfTrack) break;
      if (!fault.empty()) {
        error = "track " + std::to_string(track_ + 1) + ": " + fault;
        return false;
      }
    }
    // The cast loses nothing, because ReadEvent has refused ticks beyond 32 bits. Time before the
    // end mark counts too, so silence at the end of a track lengthens the song.
    song_.endTick = std::max(song_.endTick, static_cast<uint32_t>(tick_));
    return true;
  }

 private:
  static constexpr const char* kEndOfTrack = "end";

  std::string ReadEvent(Cursor& cursor) {
    uint32_t delta = 0;
    if (std::string fault = ReadVariableLength(cursor, delta); !fault.empty()) return fault;
    // The sum is 64 bits wide, so it can pass the limit and be caught by the next check instead of
    // wrapping.
    tick_ += delta;
    if (tick_ > kMaximumTick) return "events beyond the longest song";
    uint8_t status = 0;
    if (!cursor.Peek(status)) return "ends inside an event";
    // A byte below 80h is already the first data byte, so it stays unread and the last channel
    // status applies. After 90h 3Ch 40h, a delta time followed by 3Ch 00h is another 90h message.
    if (status & 0x80) {
      cursor.Skip(1);
    } else {
      if (runningStatus_ == 0) return "running status with no status before it";
      status = runningStatus_;
    }
    if (status < 0xF0) return ChannelMessage(cursor, status);
    if (status == 0xF0 || status == 0xF7) return Exclusive(cursor, status);
    if (status == 0xFF) return Meta(cursor);
    char text[48];
    std::snprintf(text, sizeof text, "status byte %02Xh inside a track", status);
    return text;
  }

  std::string ChannelMessage(Cursor& cursor, uint8_t status) {
    // Exclusive and meta events leave this value alone.
    runningStatus_ = status;
    std::span<const uint8_t> data;
    if (!cursor.Take(static_cast<size_t>(DataBytesOf(status)), data)) return "ends inside an event";
    for (uint8_t b : data)
      if (b & 0x80) return "a status byte where a data byte belongs";
    // The status is stored even when the file left it out, so each event's bytes form a complete
    // message that can be sent on its own.
    const uint32_t offset = Append(std::span<const uint8_t>(&status, 1));
    Append(data);
    Add(SongEventKind::Message, offset, static_cast<uint32_t>(1 + data.size()));
    return {};
  }

  std::string Exclusive(Cursor& cursor, uint8_t status) {
    std::span<const uint8_t> data;
    const std::string fault = LengthAndData(cursor, data);
    if (!fault.empty()) return fault;
    // The length in the file does not count the F0h, so it is put back in front and the stored
    // length is one more. The F7h of an escape is only a marker and is dropped; an escape without
    // data adds no event.
    if (status == 0xF0) {
      const uint32_t offset = Append(std::span<const uint8_t>(&status, 1));
      Append(data);
      Add(SongEventKind::Exclusive, offset, static_cast<uint32_t>(1 + data.size()));
    } else if (!data.empty()) {
      Add(SongEventKind::Escape, Append(data), static_cast<uint32_t>(data.size()));
    }
    return {};
  }

  // Meta events are not sent, so they change the song or this reader and add nothing to the event
  // list. The data is taken before the type is looked at, which lets unknown types be passed over.
  std::string Meta(Cursor& cursor) {
    uint8_t type = 0;
    if (!cursor.Byte(type)) return "ends inside an event";
    std::span<const uint8_t> data;
    const std::string fault = LengthAndData(cursor, data);
    if (!fault.empty()) return fault;
    const auto tick = static_cast<uint32_t>(tick_);
    switch (type) {
      case 0x03:  // track name: the first track's first one is the title
        if (track_ == 0 && !named_) song_.title.assign(data.begin(), data.end());
        // Set even by an empty name, so a later name in the track does not become the title.
        named_ = true;
        break;
      case 0x21:  // MIDI port: even ports play on A, odd ones on B
        // Applies to the events that follow in this track; those already added keep their port.
        if (!data.empty()) port_ = data[0] & 1 ? SongPort::B : SongPort::A;
        break;
      case 0x51:  // tempo; a tempo of zero would stop the clock and is ignored
        if (data.size() >= 3) {
          // Three bytes, high byte first: 07h A1h 20h is 500000 microseconds per quarter.
          const uint32_t tempo = static_cast<uint32_t>(data[0]) << 16 | data[1] << 8 | data[2];
          if (tempo > 0) song_.tempos.push_back({tick, tempo});
        }
        break;
      case 0x58:  // time signature, read when it gives a bar length
        // A numerator of zero would make an empty bar, and a power of 6 allows denominators up to
        // 64.
        if (data.size() >= 2 && data[0] > 0 && data[1] <= 6)
          song_.timeSignatures.push_back({tick, data[0], data[1]});
        break;
      case 0x2F:
        return kEndOfTrack;
      default:
        break;
    }
    return {};
  }

  static std::string LengthAndData(Cursor& cursor, std::span<const uint8_t>& data) {
    uint32_t length = 0;
    if (std::string fault = ReadVariableLength(cursor, length); !fault.empty()) return fault;
    if (!cursor.Take(length, data)) return "an event length past the end of the track";
    return {};
  }

  // Events keep offsets because the byte vector may move as it grows. The data must not be a view
  // into that same vector.
  uint32_t Append(std::span<const uint8_t> data) {
    const auto offset = static_cast<uint32_t>(song_.bytes.size());
    song_.bytes.insert(song_.bytes.end(), data.begin(), data.end());
    return offset;
  }

  void Add(SongEventKind kind, uint32_t offset, uint32_t length) {
    events_.push_back({{static_cast<uint32_t>(tick_), port_, kind, offset, length}, track_});
  }

  Song& song_;
  std::vector<TrackEvent>& events_;
  size_t track_;
  uint64_t tick_ = 0;
  uint8_t runningStatus_ = 0;
  SongPort port_ = SongPort::A;
  bool named_ = false;
};

// Once the length is known to be at least 6 and within the file, the three words cannot fail, so
// their results go unchecked. Extra header bytes are skipped.
bool ReadHeader(Cursor& cursor, Song& song, std::string& error) {
  std::span<const uint8_t> id;
  uint32_t length = 0;
  if (!cursor.Take(4, id) || std::memcmp(id.data(), "MThd", 4) != 0) {
    error = "no MThd header";
    return false;
  }
  if (!cursor.Long(length) || length < 6 || length > cursor.Left()) {
    error = "a header chunk of a wrong length";
    return false;
  }
  uint16_t format = 0, tracks = 0, division = 0;
  cursor.Word(format);
  cursor.Word(tracks);
  cursor.Word(division);
  cursor.Skip(length - 6);
  if (format > 1) {
    error = "format " + std::to_string(format) + ", only formats 0 and 1 are played";
    return false;
  }
  if (tracks == 0) {
    error = "no tracks";
    return false;
  }
  song.format = format;
  song.trackCount = tracks;
  if (division & 0x8000) {
    // The high byte holds the frame rate negated: E7h is -25, so E728h means 25 frames of 40
    // ticks.
    const int frames = -static_cast<int8_t>(division >> 8);
    song.framesPerSecond = static_cast<uint8_t>(frames);
    song.ticksPerFrame = static_cast<uint8_t>(division & 0xFF);
    if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || song.ticksPerFrame == 0) {
      error = "an SMPTE division of a rate it cannot have";
      return false;
    }
  } else {
    song.ticksPerQuarter = division;
    if (division == 0) {
      error = "a division of zero";
      return false;
    }
  }
  return true;
}

// Gathers the changes of all tracks into tick order, which SongClock relies on. Being stable, it
// leaves the last one read at a tick last, and that one takes effect.
template <typename Change>
void SortByTick(std::vector<Change>& changes) {
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.tick < b.tick; });
}

}  // namespace

std::optional<Song> ReadSong(std::span<const uint8_t> file, std::string& error) {
  Cursor cursor(file);
  Song song;
  if (!ReadHeader(cursor, song, error)) return std::nullopt;
  std::vector<TrackEvent> events;
  size_t found = 0;
  // Only track chunks count towards the announced number, and reading stops once they are found,
  // so whatever follows the last one is ignored.
  while (found < static_cast<size_t>(song.trackCount)) {
    std::span<const uint8_t> id;
    uint32_t length = 0;
    if (!cursor.Take(4, id) || !cursor.Long(length)) {
      error = std::to_string(song.trackCount) + " tracks announced, " + std::to_string(found) +
              " found";
      return std::nullopt;
    }
    std::span<const uint8_t> chunk;
    if (!cursor.Take(length, chunk)) {
      error = "a chunk length past the end of the file";
      return std::nullopt;
    }
    // Chunks of other types are skipped, as the format asks.
    if (std::memcmp(id.data(), "MTrk", 4) != 0) continue;
    TrackReader reader(song, events, found);
    if (!reader.Read(chunk, error)) return std::nullopt;
    ++found;
  }
  // Must be stable: events at one tick have to stay in their order within the track, such as a
  // program change before the note that needs it.
  std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
    return a.event.tick < b.event.tick;
  });
  song.events.reserve(events.size());
  for (const TrackEvent& e : events) song.events.push_back(e.event);
  SortByTick(song.tempos);
  SortByTick(song.timeSignatures);
  return song;
}

// The file's bytes stay in a local string that both readers see through a span, so it has to live
// until they return. ReadRcpSongFile receives the path and fills in the error itself, while the
// short reason from ReadSong is wrapped here.
std::optional<Song> LoadSongFile(const std::string& path, std::string& error) {
  std::string bytes;
  const host::FileResult read = host::ReadRegularFile(path, kMaximumSongFileSize, bytes);
  if (!read) {
    error = read.message;
    return std::nullopt;
  }
  const std::span data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (IsRcpSongFile(path, data)) return ReadRcpSongFile(path, data, error);
  std::string reason;
  auto song = ReadSong(data, reason);
  if (!song) error = path + ": not a MIDI file (" + reason + ")";
  return song;
}

}  // namespace tavlo::player
