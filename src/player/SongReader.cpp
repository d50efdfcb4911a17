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

// A variable-length quantity: at most four bytes, seven bits each. On a
// fault, false and its text in fault.
bool ReadVariableLength(Cursor& cursor, uint32_t& value, std::string& fault) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (!cursor.Byte(b)) {
      fault = "ends inside an event";
      return false;
    }
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  fault = "a variable-length number longer than four bytes";
  return false;
}

// Holds for channel messages only, so the status must be below F0h.
int DataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One event of a track as the file holds it.
struct TrackEvent {
  enum class Type : uint8_t { Channel, Exclusive, Escape, Meta };
  Type type = Type::Channel;
  uint8_t status = 0;  // the channel status (running status written out), or the meta type
  std::span<const uint8_t> data;
};

// Reads a track's events one after another, each at the sum of the deltas
// before it. The fault texts are built only when there is one.
class TrackDecoder {
 public:
  explicit TrackDecoder(std::span<const uint8_t> chunk) : cursor_(chunk) {}

  // The next event; false at the end of the chunk, at the end of track, or
  // at a fault (then Fault() says which).
  bool Next(TrackEvent& event) {
    if (cursor_.AtEnd()) return false;
    uint32_t delta = 0;
    if (!ReadVariableLength(cursor_, delta, fault_)) return false;
    tick_ += delta;
    if (tick_ > kMaximumTick) return Fail("events beyond the longest song");
    uint8_t status = 0;
    if (!cursor_.Peek(status)) return Fail("ends inside an event");
    if (status & 0x80) {
      cursor_.Skip(1);
    } else {
      if (runningStatus_ == 0) return Fail("running status with no status before it");
      status = runningStatus_;
    }
    if (status < 0xF0) {
      runningStatus_ = status;
      if (!cursor_.Take(static_cast<size_t>(DataBytesOf(status)), event.data))
        return Fail("ends inside an event");
      for (uint8_t b : event.data)
        if (b & 0x80) return Fail("a status byte where a data byte belongs");
      event.type = TrackEvent::Type::Channel;
      event.status = status;
      return true;
    }
    if (status == 0xF0 || status == 0xF7) {
      event.type = status == 0xF0 ? TrackEvent::Type::Exclusive : TrackEvent::Type::Escape;
      event.status = status;
      return LengthAndData(event.data);
    }
    if (status == 0xFF) {
      if (!cursor_.Byte(event.status)) return Fail("ends inside an event");
      event.type = TrackEvent::Type::Meta;
      return LengthAndData(event.data) && event.status != 0x2F;
    }
    char text[48];
    std::snprintf(text, sizeof text, "status byte %02Xh inside a track", status);
    return Fail(text);
  }

  uint32_t Tick() const { return static_cast<uint32_t>(tick_); }
  const std::string& Fault() const { return fault_; }

 private:
  bool Fail(const char* text) {
    fault_ = text;
    return false;
  }
  bool LengthAndData(std::span<const uint8_t>& data) {
    uint32_t length = 0;
    if (!ReadVariableLength(cursor_, length, fault_)) return false;
    if (!cursor_.Take(length, data)) return Fail("an event length past the end of the track");
    return true;
  }

  Cursor cursor_;
  uint64_t tick_ = 0;
  uint8_t runningStatus_ = 0;
  std::string fault_;
};

// The bytes a sendable event keeps in Song::bytes; 0 for an event that sends
// nothing (a meta event, an empty escape).
size_t StoredLength(const TrackEvent& event) {
  switch (event.type) {
    case TrackEvent::Type::Channel:
    case TrackEvent::Type::Exclusive:
      return 1 + event.data.size();
    case TrackEvent::Type::Escape:
      return event.data.size();
    case TrackEvent::Type::Meta:
      break;
  }
  return 0;
}

// What the first reading of the tracks found: how much the song's events take.
struct SongSize {
  size_t events = 0;
  size_t bytes = 0;
};

// The first reading of a track: checks every event, counts what the sendable
// ones take, and keeps its title, tempos, time signatures and end.
bool ScanTrack(std::span<const uint8_t> chunk, size_t track, Song& song, SongSize& size,
               std::string& error) {
  TrackDecoder decoder(chunk);
  TrackEvent event;
  bool named = false;
  while (decoder.Next(event)) {
    if (event.type != TrackEvent::Type::Meta) {
      if (const size_t length = StoredLength(event)) {
        ++size.events;
        size.bytes += length;
      }
      continue;
    }
    const std::span<const uint8_t> data = event.data;
    switch (event.status) {
      case 0x03:  // track name: the first track's first one is the title
        if (track == 0 && !named) song.title.assign(data.begin(), data.end());
        named = true;
        break;
      case 0x51:  // tempo; a tempo of zero would stop the clock and is ignored
        if (data.size() >= 3) {
          const uint32_t tempo = static_cast<uint32_t>(data[0]) << 16 | data[1] << 8 | data[2];
          if (tempo > 0) song.tempos.push_back({decoder.Tick(), tempo});
        }
        break;
      case 0x58:  // time signature, read when it gives a bar length
        if (data.size() >= 2 && data[0] > 0 && data[1] <= 6)
          song.timeSignatures.push_back({decoder.Tick(), data[0], data[1]});
        break;
      default:
        break;
    }
  }
  if (!decoder.Fault().empty()) {
    error = "track " + std::to_string(track + 1) + ": " + decoder.Fault();
    return false;
  }
  song.endTick = std::max(song.endTick, decoder.Tick());
  return true;
}

// A track in the second reading: its next sendable event, on the port its
// port events chose.
class TrackMerger {
 public:
  explicit TrackMerger(std::span<const uint8_t> chunk) : decoder_(chunk) {}

  // Moves to the next sendable event; false past the last.
  bool Advance() {
    while (decoder_.Next(event_)) {
      if (event_.type != TrackEvent::Type::Meta) {
        if (StoredLength(event_)) return true;
      } else if (event_.status == 0x21 && !event_.data.empty()) {
        // MIDI port: even ports play on A, odd ones on B
        port_ = event_.data[0] & 1 ? SongPort::B : SongPort::A;
      }
    }
    return false;
  }
  uint32_t Tick() const { return decoder_.Tick(); }

  // Appends the current event to the song, whose storage is reserved.
  void Store(Song& song) const {
    const auto offset = static_cast<uint32_t>(song.bytes.size());
    SongEventKind kind = SongEventKind::Escape;
    if (event_.type != TrackEvent::Type::Escape) {
      kind = event_.type == TrackEvent::Type::Channel ? SongEventKind::Message
                                                      : SongEventKind::Exclusive;
      song.bytes.push_back(event_.status);
    }
    for (uint8_t b : event_.data) song.bytes.push_back(b);
    song.events.push_back(
        {Tick(), port_, kind, offset, static_cast<uint32_t>(song.bytes.size() - offset)});
  }

 private:
  TrackDecoder decoder_;
  TrackEvent event_;
  SongPort port_ = SongPort::A;
};

// The second reading: every track side by side, each event stored once in
// time order (equal ticks in track order), into storage reserved for all.
void MergeTracks(std::span<const std::span<const uint8_t>> chunks, const SongSize& size,
                 Song& song) {
  song.events.reserve(size.events);
  song.bytes.reserve(size.bytes);
  std::vector<TrackMerger> tracks;
  tracks.reserve(chunks.size());
  // A heap of the tracks with an event to come, the earliest on top.
  std::vector<uint32_t> heap;
  const auto later = [&tracks](uint32_t a, uint32_t b) {
    const uint32_t ta = tracks[a].Tick(), tb = tracks[b].Tick();
    return ta != tb ? ta > tb : a > b;
  };
  for (const auto& chunk : chunks) {
    tracks.emplace_back(chunk);
    if (tracks.back().Advance()) heap.push_back(static_cast<uint32_t>(tracks.size() - 1));
  }
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    const uint32_t track = heap.back();
    heap.pop_back();
    // A track stays the earliest for a run of its events, most of all in a
    // song of one track: those need no heap.
    for (;;) {
      tracks[track].Store(song);
      if (!tracks[track].Advance()) break;
      if (!heap.empty() && later(track, heap.front())) {
        heap.push_back(track);
        std::push_heap(heap.begin(), heap.end(), later);
        break;
      }
    }
  }
}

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
  std::vector<std::span<const uint8_t>> chunks;
  SongSize size;
  while (chunks.size() < static_cast<size_t>(song.trackCount)) {
    std::span<const uint8_t> id;
    uint32_t length = 0;
    if (!cursor.Take(4, id) || !cursor.Long(length)) {
      error = std::to_string(song.trackCount) + " tracks announced, " +
              std::to_string(chunks.size()) + " found";
      return std::nullopt;
    }
    std::span<const uint8_t> chunk;
    if (!cursor.Take(length, chunk)) {
      error = "a chunk length past the end of the file";
      return std::nullopt;
    }
    // Chunks of other types are skipped, as the format asks.
    if (std::memcmp(id.data(), "MTrk", 4) != 0) continue;
    if (!ScanTrack(chunk, chunks.size(), song, size, error)) return std::nullopt;
    chunks.push_back(chunk);
  }
  if (size.bytes > std::numeric_limits<uint32_t>::max()) {
    error = "more event bytes than a song can hold";
    return std::nullopt;
  }
  MergeTracks(chunks, size, song);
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
