#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _jack_client;

namespace tavlo::host::outputs {

// A JACK client of our own that only looks at the graph: which MIDI ports
// there are, and who connects to whom. RtMidi's ports tell neither.
class JackGraph {
 public:
  // Called on JACK's notification thread when a port is connected to
  // another: the two full names, and how many connections the first has now.
  using ConnectHandler =
      std::function<void(const std::string& from, const std::string& to, int connections)>;

  JackGraph();
  ~JackGraph();
  JackGraph(const JackGraph&) = delete;
  JackGraph& operator=(const JackGraph&) = delete;

  // The full names of the MIDI input ports (what an output can drive),
  // or nothing when no server answers. Reconnects after the server has gone.
  std::optional<std::vector<std::string>> MidiInputPorts();
  // The MIDI output ports whose full name matches the regular expression.
  std::vector<std::string> MidiOutputPorts(const std::string& pattern);
  // A port's identity: the same name made again is another port.
  std::optional<uint64_t> PortId(const std::string& name);
  // Takes connection notices from now on (set once, before they matter).
  bool OnConnect(ConnectHandler handler);

 private:
  bool Open();
  static void PortConnected(uint32_t a, uint32_t b, int connect, void* self);
  static void ServerGone(void* self);

  std::mutex mutex_;
  _jack_client* client_ = nullptr;
  std::atomic<bool> serverGone_ = false;
  ConnectHandler onConnect_;
};

}  // namespace tavlo::host::outputs
