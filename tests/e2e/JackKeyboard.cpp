// A MIDI keyboard on JACK for the end-to-end tests and the latency figure:
// plays note 60 at velocity 90 on channel 1 and its note-off, ROUNDS times,
// through its port NAME:out, and waits each time for the message to come back
// at its port NAME:in, where the editor's output is connected. Prints every
// channel message it got back as hex, then the latency from each message out
// to its echo in, in JACK's frame time, as "latency p50 X us p99 Y us max Z us".
//
//   jack_keyboard NAME [ROUNDS]
//
// Its last line is "result STATUS" (0: every message came back).
//
// It starts playing once the editor's first exclusive message arrived (the
// channel change its script begins with), so the editor is ready for it.
//
// Exit status 0 when every message came back, 1 when one did not within five
// seconds (or the ports were not connected within twenty), 64 for bad usage.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMaximumEvents = 4096;

struct Event {
  jack_nframes_t frame = 0;
  std::array<uint8_t, 3> bytes{};
};

struct Keyboard {
  jack_client_t* client = nullptr;
  jack_port_t* out = nullptr;
  jack_port_t* in = nullptr;
  // Main thread -> process thread: a message to write in the next cycle.
  std::atomic<bool> sendPending{false};
  std::array<uint8_t, 3> toSend{};
  std::atomic<jack_nframes_t> sentAt{0};
  // Process thread -> main thread: the channel messages that came in.
  std::array<Event, kMaximumEvents> received{};
  std::atomic<int> receivedCount{0};
  std::atomic<bool> exclusiveSeen{false};
};

int Process(jack_nframes_t frames, void* argument) {
  auto& k = *static_cast<Keyboard*>(argument);
  const jack_nframes_t cycleStart = jack_last_frame_time(k.client);
  void* outBuffer = jack_port_get_buffer(k.out, frames);
  jack_midi_clear_buffer(outBuffer);
  if (k.sendPending.load(std::memory_order_acquire)) {
    jack_midi_event_write(outBuffer, 0, k.toSend.data(), k.toSend.size());
    k.sentAt.store(cycleStart, std::memory_order_relaxed);
    k.sendPending.store(false, std::memory_order_release);
  }
  void* inBuffer = jack_port_get_buffer(k.in, frames);
  const uint32_t count = jack_midi_get_event_count(inBuffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, inBuffer, i) != 0) continue;
    if (event.size > 0 && event.buffer[0] == 0xF0)
      k.exclusiveSeen.store(true, std::memory_order_release);
    if (event.size != 3) continue;
    if (event.buffer[0] < 0x80 || event.buffer[0] >= 0xF0) continue;
    const int n = k.receivedCount.load(std::memory_order_relaxed);
    if (n >= kMaximumEvents) continue;
    k.received[n].frame = cycleStart + event.time;
    std::copy(event.buffer, event.buffer + 3, k.received[n].bytes.begin());
    k.receivedCount.store(n + 1, std::memory_order_release);
  }
  return 0;
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: jack_keyboard NAME [ROUNDS]\n");
    return 64;
  }
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 1;
  if (rounds < 1 || rounds > kMaximumEvents / 2) {
    std::fprintf(stderr, "jack_keyboard: ROUNDS is 1-%d\n", kMaximumEvents / 2);
    return 64;
  }
  // Blocked from the start (JACK's threads inherit it), so that the wait
  // at the end receives them.
  if (std::getenv("JACK_KEYBOARD_STAY") != nullptr) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  }
  static Keyboard k;
  k.client = jack_client_open(argv[1], JackNoStartServer, nullptr);
  if (k.client == nullptr) {
    std::fprintf(stderr, "jack_keyboard: no JACK server\n");
    return 1;
  }
  k.out = jack_port_register(k.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  k.in = jack_port_register(k.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(k.client, &Process, &k);
  if (k.out == nullptr || k.in == nullptr || jack_activate(k.client) != 0) {
    std::fprintf(stderr, "jack_keyboard: cannot set up the ports\n");
    return 1;
  }
  const double rate = jack_get_sample_rate(k.client);
  int status = 0;
  if (!WaitUntil(
          [] {
            return jack_port_connected(k.out) > 0 && jack_port_connected(k.in) > 0 &&
                   k.exclusiveSeen.load(std::memory_order_acquire);
          },
          std::chrono::seconds(20))) {
    std::fprintf(stderr, "jack_keyboard: the editor did not connect and send its exclusive\n");
    status = 1;
  }
  std::vector<double> latencies;
  int expected = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    for (const std::array<uint8_t, 3> message :
         {std::array<uint8_t, 3>{0x90, 60, 90}, std::array<uint8_t, 3>{0x80, 60, 64}}) {
      k.toSend = message;
      k.sendPending.store(true, std::memory_order_release);
      WaitUntil([] { return !k.sendPending.load(std::memory_order_acquire); },
                std::chrono::seconds(5));
      const int want = expected + 1;
      if (!WaitUntil([want] { return k.receivedCount.load(std::memory_order_acquire) >= want; },
                     std::chrono::seconds(5))) {
        std::fprintf(stderr, "jack_keyboard: %02X %02X %02X did not come back\n", message[0],
                     message[1], message[2]);
        status = 1;
        break;
      }
      expected = k.receivedCount.load(std::memory_order_acquire);
      const jack_nframes_t frames = k.received[expected - 1].frame - k.sentAt.load();
      latencies.push_back(frames * 1e6 / rate);
    }
  }
  for (int i = 0; i < k.receivedCount.load(); ++i)
    std::printf("%02X %02X %02X\n", k.received[i].bytes[0], k.received[i].bytes[1],
                k.received[i].bytes[2]);
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
      return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
    };
    std::printf("latency p50 %.0f us p99 %.0f us max %.0f us (%zu messages)\n", at(0.5), at(0.99),
                latencies.back(), latencies.size());
  }
  std::printf("result %d\n", status);
  std::fflush(stdout);
  // With JACK_KEYBOARD_STAY set, the ports stay until SIGINT or SIGTERM, so
  // the editor never sees its output port go while it still runs.
  if (std::getenv("JACK_KEYBOARD_STAY") != nullptr) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int signal = 0;
    sigwait(&signals, &signal);
  }
  jack_deactivate(k.client);
  jack_client_close(k.client);
  return status;
}
