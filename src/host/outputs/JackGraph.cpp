/*
 * Lists MIDI ports, looks up a port's identity and passes on connection notices, through one JACK
 * client opened on first use. The public calls lock mutex_ and then run Open, which keeps a
 * working client and replaces one whose server has gone. The shutdown callback just sets the
 * atomic serverGone_; the dead client itself is closed by the next Open, by OnConnect or by the
 * destructor.
 */
#include "host/outputs/JackGraph.h"

#include <jack/jack.h>

#include "host/QuietStderr.h"

namespace tavlo::host::outputs {
namespace {

// Takes over the list from jack_get_ports and frees it; JACK gives null when no port matches,
// which becomes an empty vector.
std::vector<std::string> Names(const char** ports) {
  std::vector<std::string> names;
  if (ports == nullptr) return names;
  for (const char** p = ports; *p != nullptr; ++p) names.emplace_back(*p);
  jack_free(ports);
  return names;
}

}  // namespace

JackGraph::JackGraph() = default;

JackGraph::~JackGraph() {
  std::lock_guard lock(mutex_);
  if (client_ != nullptr) jack_client_close(client_);
}

// The caller must hold mutex_, since client_ may be replaced here.
bool JackGraph::Open() {
  if (client_ != nullptr && !serverGone_) return true;
  if (client_ != nullptr) {
    jack_client_close(client_);
    client_ = nullptr;
  }
  serverGone_ = false;
  const QuietStderr quiet;  // libjack's lines about a server that is not there
  jack_status_t status{};
  client_ = jack_client_open("TAVLO-watch", JackNoStartServer, &status);
  if (client_ == nullptr) return false;
  jack_on_shutdown(client_, &JackGraph::ServerGone, this);
  // JACK takes callbacks on an inactive client only, so both are set before jack_activate.
  if (onConnect_) jack_set_port_connect_callback(client_, &JackGraph::PortConnected, this);
  jack_activate(client_);
  return true;
}

void JackGraph::ServerGone(void* self) { static_cast<JackGraph*>(self)->serverGone_ = true; }

void JackGraph::PortConnected(uint32_t a, uint32_t b, int connect, void* self) {
  auto* graph = static_cast<JackGraph*>(self);
  if (connect == 0 || !graph->onConnect_) return;
  jack_port_t* from = jack_port_by_id(graph->client_, a);
  jack_port_t* to = jack_port_by_id(graph->client_, b);
  if (from == nullptr || to == nullptr) return;
  graph->onConnect_(jack_port_name(from), jack_port_name(to), jack_port_connected(from));
}

std::optional<std::vector<std::string>> JackGraph::MidiInputPorts() {
  std::lock_guard lock(mutex_);
  if (!Open()) return std::nullopt;
  return Names(jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput));
}

std::vector<std::string> JackGraph::MidiOutputPorts(const std::string& pattern) {
  std::lock_guard lock(mutex_);
  if (!Open()) return {};
  return Names(jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput));
}

std::optional<uint64_t> JackGraph::PortId(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!Open()) return std::nullopt;
  const jack_port_t* port = jack_port_by_name(client_, name.c_str());
  if (port == nullptr) return std::nullopt;
  return jack_port_uuid(port);
}

// An open client is already active and cannot take the callback, so it is closed and Open makes
// one that has it. On false the handler is kept, and a later query that reaches a server registers
// it.
bool JackGraph::OnConnect(ConnectHandler handler) {
  std::lock_guard lock(mutex_);
  onConnect_ = std::move(handler);
  if (client_ != nullptr) {
    jack_client_close(client_);
    client_ = nullptr;
  }
  return Open();
}

}  // namespace tavlo::host::outputs
