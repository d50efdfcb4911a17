// The JACK clients of the player's bench:
//   jack_probe record NAME        a MIDI input NAME:in; prints each event as
//                                 "FRAME OFFSET: BYTES" (hex; OFFSET inside its
//                                 cycle), each xrun the server reports as
//                                 "xrun FRAME", and each cycle whose first
//                                 frame is not where the last one ended as
//                                 "jump FRAME FRAMES"
//   jack_probe block NAME SECONDS a client that, after SECONDS, takes one
//                                 cycle and a half of time in its cycle once:
//                                 the server's cycle runs late (an xrun);
//                                 prints "blocked FRAME"
// Both end at SIGINT or SIGTERM.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

jack_client_t* client;
jack_port_t* input;
jack_ringbuffer_t* queue;
std::atomic<bool> stopping{false};
jack_nframes_t expected = 0;
bool first = true;
unsigned blockSeconds = 0;
jack_nframes_t blockAt = 0;
std::atomic<bool> blocked{false};
std::atomic<jack_nframes_t> blockedFrame{0};
std::atomic<int> xruns{0};

// What the cycle hands to the printing thread: a frame, a kind and up to
// three bytes.
struct Record {
  jack_nframes_t frame;
  uint32_t kind;  // 0 an event, 2 a jump (size: its frames)
  uint32_t size;
  uint32_t offset;
  uint8_t bytes[4];
};

void Put(const Record& record) {
  if (jack_ringbuffer_write_space(queue) >= sizeof record)
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(&record), sizeof record);
}

int Listen(jack_nframes_t frames, void*) {
  const jack_nframes_t start = jack_last_frame_time(client);
  if (!first && start != expected) Put({start, 2, start - expected, 0, {}});
  first = false;
  expected = start + frames;
  void* buffer = jack_port_get_buffer(input, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    Record record{start + event.time,
                  0,
                  static_cast<uint32_t>(std::min<size_t>(event.size, 4)),
                  event.time,
                  {}};
    std::memcpy(record.bytes, event.buffer, record.size);
    Put(record);
  }
  return 0;
}

int Xrun(void*) {
  ++xruns;
  return 0;
}

int Block(jack_nframes_t frames, void*) {
  const jack_nframes_t start = jack_last_frame_time(client);
  if (first) blockAt = start + jack_get_sample_rate(client) * blockSeconds;
  first = false;
  if (!blocked && static_cast<int32_t>(start - blockAt) >= 0) {
    blocked = true;
    blockedFrame = start;
    const auto until =
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(1500000ull * frames / jack_get_sample_rate(client));
    while (std::chrono::steady_clock::now() < until) {
    }
  }
  return 0;
}

void Stop(int) { stopping = true; }

}  // namespace

int main(int argc, char** argv) {
  const bool record = argc == 3 && std::strcmp(argv[1], "record") == 0;
  const bool block = argc == 4 && std::strcmp(argv[1], "block") == 0;
  if (!record && !block) {
    std::fprintf(stderr, "usage: %s record NAME | block NAME SECONDS\n", argv[0]);
    return 64;
  }
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  client = jack_client_open(argv[2], JackNoStartServer, nullptr);
  if (!client) return 1;
  queue = jack_ringbuffer_create(1 << 20);
  if (block) blockSeconds = static_cast<unsigned>(std::atoi(argv[3]));
  if (record) {
    input = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, Listen, nullptr);
    jack_set_xrun_callback(client, Xrun, nullptr);
  } else {
    jack_set_process_callback(client, Block, nullptr);
  }
  if (jack_activate(client) != 0) return 1;
  int reported = 0;
  bool told = false;
  while (!stopping) {
    Record item;
    while (jack_ringbuffer_read(queue, reinterpret_cast<char*>(&item), sizeof item) ==
           sizeof item) {
      if (item.kind == 2) {
        std::printf("jump %u %u\n", item.frame, item.size);
        continue;
      }
      std::printf("%u %u:", item.frame, item.offset);
      for (uint32_t i = 0; i < item.size; ++i) std::printf(" %02x", item.bytes[i]);
      std::printf("\n");
    }
    for (; reported < xruns; ++reported) std::printf("xrun %u\n", jack_frame_time(client));
    if (blocked && !told) {
      std::printf("blocked %u\n", blockedFrame.load());
      told = true;
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  jack_client_close(client);
  return 0;
}
