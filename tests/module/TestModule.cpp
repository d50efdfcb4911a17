// A GS module for the end-to-end tests: a JACK client with ports NAME:in
// (its MIDI IN) and NAME:out (its MIDI OUT) around a module's memory. It
// takes data sets and the GS reset as a module does, and answers each data
// request with data sets at the frame the request came plus a delay.
//
//   test_module NAME [--delay=MS] [--wire] [--mute] [--silent=ADDRESS]... [--slow=ADDRESS@MS]...
//               [--bad-checksum=ADDRESS]... [--set=ADDRESS:VALUE]...
//               [--change-after=COUNT:ADDRESS:VALUE] [--dump=FILE]
//
// ADDRESS is six hex digits (401100), VALUE two. --mute answers nothing; a request that starts at a
// --silent address gets no answer, one at a --slow address its answer after
// MS instead of the delay, one at a --bad-checksum address an answer whose
// checksum is wrong. --set writes a value before the module starts, as a
// data set would; --change-after writes one once COUNT requests have been
// answered (as a front panel would, behind the editor's back). --wire sends each answer no faster
// than a MIDI cable carries it (320 us a byte). SIGUSR1 writes the memory to the --dump file (every
// address of the map: "ADDRESS VALUE", hex), as does the end. It prints "ready rate RATE" when its
// ports are there, then one line per request: "request ADDRESS SIZE at FRAME answered PACKETS
// packets BYTES bytes until FRAME" (or "... at FRAME silent"), the frames those of JACK's clock.
//
// SIGINT or SIGTERM end it. Exit status 0, 1 when JACK fails, 64 for bad usage.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gs/AddressMap.h"
#include "gs/Exclusive.h"
#include "gs/GsMemory.h"

namespace {

namespace gs = tavlo::gs;
using Bytes = std::vector<uint8_t>;

struct Options {
  std::string name;
  double delayMilliseconds = 0;
  bool wire = false;
  bool mute = false;  // answers nothing at all
  std::map<gs::Address, bool> silent, badChecksum;
  std::map<gs::Address, double> slow;
  std::vector<std::pair<gs::Address, uint8_t>> set;
  int changeAfter = -1;
  std::pair<gs::Address, uint8_t> change;
  std::string dump;
};

struct Scheduled {
  jack_nframes_t due = 0;
  Bytes message;
};

struct Module {
  Options options;
  jack_client_t* client = nullptr;
  jack_port_t* in = nullptr;
  jack_port_t* out = nullptr;
  double rate = 48000;
  std::mutex mutex;  // the memory and the log, against a dump
  tavlo::gs::GsMemory memory;
  std::deque<Scheduled> answers;  // in the order they go out
  std::vector<std::string> log;
  int requests = 0;
};

bool ParseAddress(const std::string& text, gs::Address& address) {
  if (text.size() != 6) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  address = gs::MakeAddress(static_cast<int>(value >> 16), static_cast<int>(value >> 8 & 0xFF),
                            static_cast<int>(value & 0xFF));
  return true;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  char pair[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

std::string AddressText(gs::Address address) {
  const auto bytes = gs::AddressBytes(address);
  return Hex(bytes.data(), bytes.size());
}

// A request in: its answer is scheduled; it is logged for the test to read.
void Request(Module& m, const gs::Exclusive& request, jack_nframes_t frame) {
  std::string line = "request " + AddressText(request.address) + " " +
                     std::to_string(request.size) + " at " + std::to_string(frame);
  if (m.options.mute || m.options.silent.count(request.address)) {
    m.log.push_back(line + " silent");
    return;
  }
  double delay = m.options.delayMilliseconds;
  if (auto slow = m.options.slow.find(request.address); slow != m.options.slow.end())
    delay = slow->second;
  jack_nframes_t due = frame + static_cast<jack_nframes_t>(delay * m.rate / 1000.0);
  if (!m.answers.empty() && m.answers.back().due > due) due = m.answers.back().due;
  const auto packets = m.memory.Answer(request.model, request.address, request.size);
  size_t bytes = 0;
  for (Bytes packet : packets) {
    if (m.options.badChecksum.count(request.address)) packet[packet.size() - 2] ^= 0x01;
    if (m.options.wire) due += static_cast<jack_nframes_t>(packet.size() * 320e-6 * m.rate);
    bytes += packet.size();
    m.answers.push_back({due, std::move(packet)});
  }
  m.log.push_back(line + " answered " + std::to_string(packets.size()) + " packets " +
                  std::to_string(bytes) + " bytes until " + std::to_string(due));
  if (++m.requests == m.options.changeAfter) {
    const uint8_t data[] = {m.options.change.second};
    m.memory.Apply(gs::DataSet(gs::Model::Gs, m.options.change.first, data));
    m.log.push_back("changed " + AddressText(m.options.change.first));
  }
}

int Process(jack_nframes_t frames, void* argument) {
  auto& m = *static_cast<Module*>(argument);
  const jack_nframes_t cycleStart = jack_last_frame_time(m.client);
  void* outBuffer = jack_port_get_buffer(m.out, frames);
  jack_midi_clear_buffer(outBuffer);
  void* inBuffer = jack_port_get_buffer(m.in, frames);
  const std::lock_guard lock(m.mutex);
  const uint32_t count = jack_midi_get_event_count(inBuffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, inBuffer, i) != 0 || event.size == 0) continue;
    const std::span<const uint8_t> message(event.buffer, event.size);
    const gs::Exclusive parsed = gs::ParseExclusive(message);
    if (parsed.status == gs::Exclusive::Status::Valid && parsed.command == gs::Command::DataRequest)
      Request(m, parsed, cycleStart + event.time);
    else
      m.memory.Apply(message);
  }
  // What is due in this cycle goes out at its own frame, in order.
  jack_nframes_t last = 0;
  while (!m.answers.empty() && m.answers.front().due < cycleStart + frames) {
    const Scheduled& answer = m.answers.front();
    jack_nframes_t at = answer.due > cycleStart ? answer.due - cycleStart : 0;
    if (at < last) at = last;
    if (jack_midi_event_write(outBuffer, at, answer.message.data(), answer.message.size()) != 0)
      break;  // the port's buffer is full: the rest goes in the next cycle
    last = at;
    m.answers.pop_front();
  }
  return 0;
}

// Every address of the map the module keeps, with its value.
void Dump(Module& m) {
  if (m.options.dump.empty()) return;
  const std::string temporary = m.options.dump + ".tmp";
  {
    std::ofstream file(temporary, std::ios::trunc);
    const std::lock_guard lock(m.mutex);
    for (const gs::Block& block : gs::Blocks()) {
      if (block.storage < 0 || block.model != gs::Model::Gs) continue;
      for (const gs::Field& field : block.fields)
        for (int byte = 0; byte < field.Bytes(); ++byte) {
          const gs::Address address = block.start + field.Offset() + static_cast<gs::Address>(byte);
          const int value = m.memory.Read(block.model, address);
          if (value < 0) continue;
          const uint8_t v = static_cast<uint8_t>(value);
          file << AddressText(address) << " " << Hex(&v, 1) << "\n";
        }
    }
  }
  std::rename(temporary.c_str(), m.options.dump.c_str());
}

// ADDRESS:VALUE.
bool ParseSetting(const std::string& text, std::pair<gs::Address, uint8_t>& setting) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || !ParseAddress(text.substr(0, colon), setting.first))
    return false;
  setting.second = static_cast<uint8_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 16));
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.name = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&a](const char* name) -> const char* {
      const std::string prefix = std::string(name) + "=";
      return a.rfind(prefix, 0) == 0 ? a.c_str() + prefix.size() : nullptr;
    };
    gs::Address address = 0;
    if (const char* v = value("--delay")) {
      options.delayMilliseconds = std::atof(v);
    } else if (a == "--wire") {
      options.wire = true;
    } else if (a == "--mute") {
      options.mute = true;
    } else if (const char* v = value("--silent")) {
      if (!ParseAddress(v, address)) return false;
      options.silent[address] = true;
    } else if (const char* v = value("--bad-checksum")) {
      if (!ParseAddress(v, address)) return false;
      options.badChecksum[address] = true;
    } else if (const char* v = value("--slow")) {
      const std::string text = v;
      const auto at = text.find('@');
      if (at == std::string::npos || !ParseAddress(text.substr(0, at), address)) return false;
      options.slow[address] = std::atof(text.c_str() + at + 1);
    } else if (const char* v = value("--set")) {
      std::pair<gs::Address, uint8_t> set;
      if (!ParseSetting(v, set)) return false;
      options.set.push_back(set);
    } else if (const char* v = value("--change-after")) {
      const std::string text = v;
      const auto colon = text.find(':');
      options.changeAfter = std::atoi(text.c_str());
      if (colon == std::string::npos || options.changeAfter < 1 ||
          !ParseSetting(text.substr(colon + 1), options.change))
        return false;
    } else if (const char* v = value("--dump")) {
      options.dump = v;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  static Module m;
  if (!ParseOptions(argc, argv, m.options)) {
    std::fprintf(stderr,
                 "usage: test_module NAME [--delay=MS] [--wire] [--mute] [--silent=ADDRESS]... "
                 "[--slow=ADDRESS@MS]... [--bad-checksum=ADDRESS]... [--set=ADDRESS:VALUE]... "
                 "[--change-after=COUNT:ADDRESS:VALUE] [--dump=FILE]\n");
    return 64;
  }
  for (const auto& [address, value] : m.options.set) {
    const uint8_t data[] = {value};
    if (!m.memory.Apply(gs::DataSet(gs::Model::Gs, address, data)).Taken()) {
      std::fprintf(stderr, "test_module: %s %02X is no value of the module\n",
                   AddressText(address).c_str(), value);
      return 64;
    }
  }
  // Blocked from the start (JACK's threads inherit it), so that the wait
  // below receives them.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int s : {SIGINT, SIGTERM, SIGUSR1}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  m.client = jack_client_open(m.options.name.c_str(), JackNoStartServer, nullptr);
  if (m.client == nullptr) {
    std::fprintf(stderr, "test_module: no JACK server\n");
    return 1;
  }
  m.rate = jack_get_sample_rate(m.client);
  m.in = jack_port_register(m.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  m.out = jack_port_register(m.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(m.client, &Process, &m);
  if (m.in == nullptr || m.out == nullptr || jack_activate(m.client) != 0) {
    std::fprintf(stderr, "test_module: cannot set up the ports\n");
    return 1;
  }
  std::printf("ready rate %.0f\n", m.rate);
  std::fflush(stdout);
  size_t logged = 0;
  for (;;) {
    // The log goes out as it grows; a signal is waited for in between.
    timespec tick{0, 50 * 1000 * 1000};
    const int signal = sigtimedwait(&signals, nullptr, &tick);
    {
      const std::lock_guard lock(m.mutex);
      for (; logged < m.log.size(); ++logged) std::printf("%s\n", m.log[logged].c_str());
    }
    std::fflush(stdout);
    if (signal == SIGUSR1) {
      Dump(m);
      std::printf("dumped\n");
      std::fflush(stdout);
    } else if (signal == SIGINT || signal == SIGTERM) {
      break;
    }
  }
  jack_deactivate(m.client);
  Dump(m);
  jack_client_close(m.client);
  return 0;
}
