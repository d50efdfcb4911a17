// The least a JACK player of Standard MIDI Files can do, as the limit the
// player's bench measures kebri against: it reads the file whole, merges the
// tracks by a sort, turns ticks into frames through the tempo map, and
// writes each event at its frame, counted from the first cycle it plays in.
//   minimal_player SONG PORT   plays to the JACK MIDI input PORT; prints
//                              "playing" once it does, ends at SIGINT
//   minimal_player --load SONG reads the song only and prints its figures
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

struct Event {
  uint64_t tick;  // a frame once the song is read
  uint32_t offset;
  uint32_t length;
};
std::vector<uint8_t> bytes;
std::vector<Event> events;
jack_client_t* client;
jack_port_t* port;
size_t next = 0;
std::atomic<bool> connected{false};
bool started = false;
jack_nframes_t origin = 0;

uint32_t Number(const uint8_t*& p, const uint8_t* end) {
  uint32_t value = 0;
  while (p < end) {
    const uint8_t b = *p++;
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  return value;
}

bool Read(const char* path, uint32_t rate) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> file(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0).read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) return false;
  const int tracks = file[10] << 8 | file[11], division = file[12] << 8 | file[13];
  std::vector<std::pair<uint64_t, uint32_t>> tempos{{0, 500000}};
  const uint8_t* p = file.data() + 14;
  const uint8_t* const fileEnd = file.data() + file.size();
  for (int t = 0; t < tracks && p + 8 <= fileEnd; ++t) {
    const uint32_t length = p[4] << 24 | p[5] << 16 | p[6] << 8 | p[7];
    const uint8_t* end = std::min(p + 8 + length, fileEnd);
    uint64_t tick = 0;
    uint8_t running = 0;
    for (p += 8; p < end;) {
      tick += Number(p, end);
      uint8_t status = *p < 0x80 ? running : *p++;
      const auto offset = static_cast<uint32_t>(bytes.size());
      if (status == 0xFF) {
        const uint8_t type = *p++;
        const uint32_t size = Number(p, end);
        if (type == 0x51 && size == 3) tempos.push_back({tick, p[0] << 16 | p[1] << 8 | p[2]});
        p += size;
        continue;
      }
      uint32_t size = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (status >= 0xF0) {
        size = Number(p, end);
      } else {
        running = status;
      }
      if (status != 0xF7) bytes.push_back(status);
      bytes.insert(bytes.end(), p, std::min(p + size, end));
      p += size;
      events.push_back({tick, offset, static_cast<uint32_t>(bytes.size() - offset)});
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  // By tick only: a tempo at tick 0 comes after the default and replaces it.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Frames from the tempo map: the time at each tempo change, then the rest.
  size_t tempo = 0;
  double atTempo = 0;
  for (Event& e : events) {
    while (tempo + 1 < tempos.size() && tempos[tempo + 1].first <= e.tick) {
      atTempo += double(tempos[tempo + 1].first - tempos[tempo].first) * tempos[tempo].second;
      ++tempo;
    }
    const double micro = atTempo + double(e.tick - tempos[tempo].first) * tempos[tempo].second;
    e.tick = static_cast<uint64_t>(micro / division * rate / 1e6 + 0.5);
  }
  return true;
}

int Process(jack_nframes_t frames, void*) {
  void* buffer = jack_port_get_buffer(port, frames);
  jack_midi_clear_buffer(buffer);
  // What goes out before the port is connected would be lost.
  if (!connected) return 0;
  const jack_nframes_t now = jack_last_frame_time(client);
  if (!started) origin = now, started = true;
  const uint64_t start = now - origin;
  for (; next < events.size() && events[next].tick < start + frames; ++next) {
    const Event& e = events[next];
    const auto at = static_cast<jack_nframes_t>(e.tick < start ? 0 : e.tick - start);
    jack_midi_event_write(buffer, at, bytes.data() + e.offset, e.length);
  }
  return 0;
}

}  // namespace

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
    const long before = PeakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    if (!Read(argv[2], 48000)) return 1;
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    std::printf("%zu events, %.1f ms, peak %ld KB over %ld KB before\n", events.size(), ms.count(),
                PeakKilobytes() - before, before);
    return 0;
  }
  if (argc != 3) return 64;
  // JACK's threads leave these to sigwait below.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  client = jack_client_open("minimal_player", JackNoStartServer, nullptr);
  if (!client || !Read(argv[1], jack_get_sample_rate(client))) return 1;
  port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, Process, nullptr);
  if (!port || jack_activate(client) != 0 ||
      jack_connect(client, jack_port_name(port), argv[2]) != 0)
    return 1;
  connected = true;
  std::printf("playing\n");
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  jack_client_close(client);
  return 0;
}
