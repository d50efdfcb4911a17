// Key press to MIDI message: types the D key into a window through the X
// test extension, ROUNDS times (press, then release), and times each press
// and release to the note-on and note-off the editor's output delivers to
// this program's JACK port NAME:in. Prints "p50 X us p99 Y us max Z us".
//
//   key_latency NAME WINDOW_FILE [ROUNDS]
//
// It registers its port first, so the editor can be started after it with
// --mpu=jack:NAME:in; WINDOW_FILE is where the window's id will be written
// once the window shows (xdotool search > WINDOW_FILE).
// The times are JACK's clock at the press and in the process cycle that
// sees the message, so they include X, the editor and one JACK period.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Listener {
  jack_client_t* client = nullptr;
  jack_port_t* in = nullptr;
  std::atomic<jack_time_t> lastOn{0};
  std::atomic<jack_time_t> lastOff{0};
};

int Process(jack_nframes_t frames, void* argument) {
  auto& l = *static_cast<Listener*>(argument);
  void* buffer = jack_port_get_buffer(l.in, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size != 3) continue;
    if ((event.buffer[0] & 0xF0) != 0x90) continue;
    (event.buffer[2] != 0 ? l.lastOn : l.lastOff).store(jack_get_time(), std::memory_order_release);
  }
  return 0;
}

bool WaitFor(std::atomic<jack_time_t>& stamp, jack_time_t after) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (stamp.load(std::memory_order_acquire) <= after)
    if (std::chrono::steady_clock::now() > end) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: key_latency NAME WINDOW_FILE [ROUNDS]\n");
    return 64;
  }
  const int rounds = argc == 4 ? std::atoi(argv[3]) : 100;
  static Listener l;
  l.client = jack_client_open(argv[1], JackNoStartServer, nullptr);
  if (l.client == nullptr) {
    std::fprintf(stderr, "key_latency: no JACK server\n");
    return 1;
  }
  l.in = jack_port_register(l.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(l.client, &Process, &l);
  if (l.in == nullptr || jack_activate(l.client) != 0) return 1;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "key_latency: no X display\n");
    return 1;
  }
  const KeyCode d = XKeysymToKeycode(display, XK_d);
  Window window = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((window == 0 || jack_port_connected(l.in) == 0) &&
         std::chrono::steady_clock::now() < end) {
    if (std::FILE* file = std::fopen(argv[2], "r")) {
      unsigned long id = 0;
      if (std::fscanf(file, "%lu", &id) == 1) window = id;
      std::fclose(file);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (window == 0) {
    std::fprintf(stderr, "key_latency: no window id in %s\n", argv[2]);
    return 1;
  }
  // The window shows before the editor's first key wait: presses until one
  // comes back are the start-up's, not the editor's answer to a key.
  const auto press = [&](bool down) {
    XTestFakeKeyEvent(display, d, down ? True : False, 0);
    XFlush(display);
  };
  bool ready = false;
  for (int tries = 0; tries < 10 && !ready; ++tries) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const jack_time_t sent = jack_get_time();
    press(true);
    ready = WaitFor(l.lastOn, sent);
    press(false);
    WaitFor(l.lastOff, sent);
  }
  if (!ready) {
    std::fprintf(stderr, "key_latency: the editor never answered a key\n");
    return 1;
  }
  std::vector<double> latencies;
  int lost = 0;
  for (int round = 0; round < rounds; ++round) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const bool down : {true, false}) {
      auto& stamp = down ? l.lastOn : l.lastOff;
      const jack_time_t sent = jack_get_time();
      press(down);
      if (WaitFor(stamp, sent))
        latencies.push_back(static_cast<double>(stamp.load() - sent));
      else
        ++lost;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  }
  XCloseDisplay(display);
  jack_deactivate(l.client);
  jack_client_close(l.client);
  if (latencies.empty()) {
    std::fprintf(stderr, "key_latency: no message came\n");
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
  };
  std::printf("p50 %.0f us p99 %.0f us max %.0f us (%zu messages, %d lost)\n", at(0.5), at(0.99),
              latencies.back(), latencies.size(), lost);
  return lost == 0 ? 0 : 1;
}
