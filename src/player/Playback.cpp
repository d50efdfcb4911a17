#include "player/Playback.h"

#include <sys/prctl.h>

#include <algorithm>

namespace tavlo::player {
namespace {

using host::PlayerMailbox;
using host::PlayerSegment;
namespace Service = host::PlayerProtocol::Service;

// A thread that was held up (the machine slept, the process was stopped)
// this much behind the song starts again from where it is instead of
// sending everything it missed at once.
constexpr std::chrono::milliseconds kGreatestLag{500};

}  // namespace

Playback::Playback(const Song& song, const PlayerSegment& segment,
                   std::array<std::unique_ptr<PortOutput>, 2> outputs)
    : song_(song),
      clock_(song),
      segment_(segment),
      mailbox_(segment),
      tables_(segment),
      songState_(segment),
      changes_(segment),
      outputs_(std::move(outputs)),
      gsArea_(segment),
      module_{ModuleState(gsArea_, 0), ModuleState(gsArea_, 1)},
      locks_(segment) {
  eventTimes_.reserve(song.events.size());
  for (const SongEvent& event : song.events)
    eventTimes_.emplace_back(clock_.Microseconds(event.tick));
  loopLength_ =
      std::max(std::chrono::microseconds(clock_.Microseconds(song.endTick)), kShortestLoop);
  if (!eventTimes_.empty()) loopLength_ = std::max(loopLength_, eventTimes_.back());
  segment_.Byte(PlayerSegment::kPortCountOffset).store(outputs_[1] ? 2 : 1);
  published_ = {static_cast<uint16_t>(clock_.Bar(0)), static_cast<uint16_t>(clock_.Tempo(0)),
                static_cast<uint16_t>(percent_), false};
  songState_.Publish(published_);
  for (const ModuleState& module : module_) module.PublishAll();
}

Playback::~Playback() { Stop(); }

void Playback::Begin(Clock::time_point start) {
  loopStart_ = start;
  next_ = 0;
}

void Playback::Start() {
  Begin(Clock::now());
  thread_ = std::thread([this] { Run(); });
}

// The flag is set before the wake-up so that the woken thread sees it, and the join comes before
// the outputs are touched because the thread sends to them without a lock. A second call, such as
// the destructor's, finds no thread and no outputs and does nothing.
void Playback::Stop() {
  if (thread_.joinable()) {
    stopping_ = true;
    mailbox_.WakePlayer();
    thread_.join();
  }
  const Clock::time_point now = Clock::now();
  for (int port = 0; port < 2; ++port) {
    if (!outputs_[port]) continue;
    SendAll(port, state_[port].SilenceForGood(), now);
    outputs_[port]->Finish();
    outputs_[port].reset();
  }
}

void Playback::Run() {
  // Wake-ups on time: the kernel may otherwise round them up by 50 us.
  ::prctl(PR_SET_TIMERSLACK, 1UL);
  while (!stopping_) {
    const Clock::time_point next = PlayDue(Clock::now());
    if (mailbox_.WaitForRequest(next)) ServeWaiting();
  }
}

void Playback::ServeWaiting() {
  if (const auto request = mailbox_.TakeRequest()) {
    mailbox_.Reply(Serve(*request));
    SendHandedOver(Clock::now());
  }
}

Clock::time_point Playback::PlayDue(Clock::time_point now) {
  const Clock::time_point next = PlayEvents(now);
  PublishState(now);
  if (tablesChanged_) {
    tablesChanged_ = false;
    changes_.Raise();
  }
  return paused_ ? next : std::min(next, NextStateChange(now));
}

Clock::time_point Playback::PlayEvents(Clock::time_point now) {
  if (paused_) return now + std::chrono::hours(1);
  for (;;) {
    if (next_ == eventTimes_.size()) {
      const Clock::time_point end = loopStart_ + loopLength_;
      if (end > now) return end;
      // The song's end: it starts again, from bar 1.
      Begin(now - end > kGreatestLag ? now : end);
      continue;
    }
    const Clock::time_point due = Due(next_);
    if (due > now) return due;
    if (now - due > kGreatestLag) {
      loopStart_ += now - due;
      continue;
    }
    Play(song_.events[next_], due);
    ++next_;
    // A burst of due events does not hold a caller up; what it asks (a
    // pause, a continue) may change what is due.
    ServeWaiting();
    if (paused_) return now + std::chrono::hours(1);
  }
}

void Playback::Play(const SongEvent& event, Clock::time_point meant) {
  const int port = static_cast<int>(event.port);
  const std::span<const uint8_t> bytes(song_.bytes.data() + event.offset, event.length);
  if (event.kind != SongEventKind::Message) {
    // Exclusive and escaped bytes, whole once their end has come.
    for (uint8_t b : bytes) {
      const auto message = songExclusive_[port].Feed(b);
      if (message.empty()) continue;
      for (const Message& out : locks_.Exclusive(port, message)) {
        // The editor follows the module's memory as it does the tables.
        tablesChanged_ = true;
        const std::vector<Message> held = FollowExclusive(port, out, state_[port]);
        Send(port, ModuleState::AtVolume(out, percent_), meant);
        SendAll(port, held, meant);
      }
    }
    return;
  }
  if (!locks_.Passes(port, bytes)) return;
  Follow(port, bytes);
  tables_.Follow(event.port, bytes);
  tablesChanged_ = true;
  if ((bytes[0] & 0xF0) == 0xB0 && bytes[1] == 7 && percent_ != 100) {
    const uint8_t scaled[] = {bytes[0], 7, ChannelState::Scaled(bytes[2], percent_)};
    Send(port, scaled, meant);
    return;
  }
  Send(port, bytes, meant);
}

void Playback::Send(int port, std::span<const uint8_t> message, Clock::time_point meant) {
  // A failing output keeps the song going; the other port may still play.
  if (outputs_[port]) outputs_[port]->Send(message, meant);
}

void Playback::Follow(int port, std::span<const uint8_t> message) {
  state_[static_cast<size_t>(port)].Follow(message);
  module_[static_cast<size_t>(port)].Follow(message);
}

std::vector<Message> Playback::FollowExclusive(int port, std::span<const uint8_t> message,
                                               ChannelState& channels) {
  ModuleState& module = module_[static_cast<size_t>(port)];
  const auto songPort = static_cast<SongPort>(port);
  // The tables show the module's volume, pan and sends, however set.
  if (module.Follow(message))
    for (const ModuleState::ControlChange& m : module.PartControllers())
      tables_.Follow(songPort, m);
  // A reset does not free what is held: the held values go again.
  if (!module.WasReset()) return {};
  std::vector<Message> held = locks_.Held(port);
  for (const Message& m : held) {
    channels.Follow(m);
    module.Follow(m);
    tables_.Follow(songPort, m);
  }
  return held;
}

void Playback::SendAll(int port, const std::vector<Message>& messages, Clock::time_point meant) {
  for (const Message& message : messages) Send(port, message, meant);
}

void Playback::Pause(Clock::time_point now) {
  // A second pause must not move pausedAt_, or Continue would skip the part of the song between
  // the two.
  if (paused_) return;
  paused_ = true;
  pausedAt_ = now;
  for (int port = 0; port < 2; ++port) SendAll(port, state_[port].Silence(), now);
  segment_.Byte(PlayerSegment::kPausedOffset).store(1);
  PublishState(now);
}

void Playback::Continue(Clock::time_point now) {
  if (!paused_) return;
  paused_ = false;
  loopStart_ += now - pausedAt_;
  // The module's memory first (the parts' channels before their programs),
  // the drum maps after the programs that bring a kit's map back.
  for (int port = 0; port < 2; ++port) {
    if (!outputs_[port]) continue;
    SendAll(port, module_[port].SetUp(), now);
    SendAll(port, state_[port].Restore(percent_, &module_[port]), now);
    SendAll(port, module_[port].DrumSetUp(), now);
  }
  segment_.Byte(PlayerSegment::kPausedOffset).store(0);
  PublishState(now);
}

void Playback::SetVolume(int percent, Clock::time_point now) {
  percent_ = std::clamp(percent, 0, 100);
  for (int port = 0; port < 2; ++port)
    if (outputs_[port]) SendAll(port, state_[port].Volumes(percent_, &module_[port]), now);
  PublishState(now);
}

// Only queues the messages; they leave with SendHandedOver, which Run calls after the reply.
void Playback::SendThrough(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    const auto message = sendThrough_.Feed(b);
    if (!message.empty()) throughQueue_.emplace_back(message.begin(), message.end());
  }
}

// What goes out through the player is what the module holds: a pause,
// continue or volume change sends from it, until the song sets it again.
void Playback::SendHandedOver(Clock::time_point now) {
  for (const Message& message : throughQueue_) {
    Follow(0, message);
    Send(0, message, now);
  }
  throughQueue_.clear();
}

// The editor writes its edits into the tables too; they count as sent.
void Playback::TakeWrittenBack() {
  for (const PlayerTables::WrittenBack& entry : tables_.TakeWrittenBack())
    Follow(static_cast<int>(entry.port), entry.message);
}

int Playback::LastBar() const { return clock_.Bar(song_.endTick > 0 ? song_.endTick - 1 : 0); }

void Playback::Seek(int bar, Clock::time_point now) {
  bar = std::clamp(bar, 1, LastBar());
  const auto target =
      static_cast<uint32_t>(std::min<uint64_t>(clock_.StartOfBar(bar), song_.endTick));
  for (int port = 0; port < 2; ++port) SendAll(port, state_[port].Silence(), now);

  // What the song has sent by then, notes left out, through the locks.
  std::array<ChannelState, 2> chased;
  for (int port = 0; port < 2; ++port) module_[port] = ModuleState(gsArea_, port);
  tables_.ResetControllers();
  std::array<host::outputs::MessageAssembler, 2> exclusive;
  size_t next = 0;
  for (; next < song_.events.size() && song_.events[next].tick < target; ++next) {
    const SongEvent& event = song_.events[next];
    const int port = static_cast<int>(event.port);
    const std::span<const uint8_t> bytes(song_.bytes.data() + event.offset, event.length);
    if (event.kind != SongEventKind::Message) {
      for (uint8_t b : bytes) {
        const auto message = exclusive[port].Feed(b);
        if (message.empty()) continue;
        for (const Message& out : locks_.Exclusive(port, message))
          FollowExclusive(port, out, chased[port]);
      }
      continue;
    }
    const uint8_t kind = bytes[0] & 0xF0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0 || !locks_.Passes(port, bytes)) continue;
    chased[port].Follow(bytes);
    module_[port].Follow(bytes);
    tables_.Follow(event.port, bytes);
  }

  // The burst: the module from its reset to the state chased.
  const uint8_t reset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  Clock::time_point at = now;
  const auto paced = [&](int port, const std::vector<Message>& messages) {
    for (const Message& message : messages) {
      Send(port, message, at);
      at += std::chrono::milliseconds(1);
    }
  };
  for (int port = 0; port < 2; ++port) {
    if (!outputs_[port]) continue;
    Send(port, reset, now);
    at = std::max(at, now + std::chrono::milliseconds(50));
    paced(port, module_[port].SetUp());
    paced(port, chased[port].Restore(percent_, &module_[port]));
    paced(port, module_[port].DrumSetUp());
  }
  state_ = chased;
  songExclusive_ = {};
  next_ = next;
  const auto offset = std::chrono::microseconds(clock_.Microseconds(target));
  if (paused_) {
    pausedAt_ = now;
    loopStart_ = now - offset;
  } else {
    loopStart_ = at - offset;
  }
  PublishState(now);
}

// Past the end tick, as in a loop padded to its shortest length, the last tick is held.
uint32_t Playback::TickAt(Clock::time_point now) const {
  const Clock::time_point at = paused_ ? pausedAt_ : now;
  const auto elapsed =
      std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(at - loopStart_),
                 std::chrono::microseconds(0), loopLength_);
  return std::min(clock_.TickAt(static_cast<uint64_t>(elapsed.count())), song_.endTick);
}

int Playback::Bar(Clock::time_point now) const { return clock_.Bar(TickAt(now)); }

// Pause, Continue and SetVolume write before the thread answers the call,
// so a caller that looks at the segment after the answer sees its change.
void Playback::PublishState(Clock::time_point now) {
  const uint32_t tick = TickAt(now);
  const auto word = [](int value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); };
  const host::PlayerState::Values values{word(clock_.Bar(tick)), word(clock_.Tempo(tick)),
                                         word(percent_), paused_};
  if (values == published_) return;
  published_ = values;
  songState_.Publish(values);
  changes_.Raise();
}

Clock::time_point Playback::NextStateChange(Clock::time_point now) const {
  const uint64_t next = clock_.NextChange(TickAt(now));
  // No change is left in this loop; the wake-up for the loop's end comes from PlayEvents.
  if (next > song_.endTick) return Clock::time_point::max();
  // Just past the change: TickAt rounds the microseconds down.
  return loopStart_ +
         std::chrono::microseconds(clock_.Microseconds(static_cast<uint32_t>(next)) + 1);
}
int Playback::Tempo(Clock::time_point now) const { return clock_.Tempo(TickAt(now)); }

PlayerMailbox::Answer Playback::Serve(const PlayerMailbox::Request& request) {
  const Clock::time_point now = Clock::now();
  // Before the call: what the editor wrote back came before what it asks.
  TakeWrittenBack();
  const auto address = [](size_t offset) {
    return PlayerMailbox::Answer{static_cast<uint16_t>(offset), 0};
  };
  const auto value = [](int ax) { return PlayerMailbox::Answer{static_cast<uint16_t>(ax), 0}; };
  switch (request.ax >> 8) {
    case Service::kVersion >> 8:
      return value(kVersionWord);
    case Service::kInterface >> 8:
      return value(outputs_[1] ? 2 : 1);
    case Service::kTitle >> 8:
      return address(PlayerSegment::kTitleOffset);
    case Service::kSongPath >> 8:
      return address(PlayerSegment::kSongPathOffset);
    case Service::kControllerTables >> 8:
      return address(PlayerSegment::kControllerTableOffset);
    case Service::kNoteTable >> 8:
      return address(PlayerSegment::kNoteTableOffset);
    case Service::kColours >> 8:
      return address(PlayerSegment::kColourOffset);
    case Service::kBar >> 8:
      return value(Bar(now));
    case Service::kSeek >> 8:
      Seek(request.dx, now);
      return value(std::clamp<int>(request.dx, 1, LastBar()));
    case Service::kTempo >> 8:
      return value(Tempo(now));
    case Service::kPause >> 8:
      if (request.dx == 1)
        Pause(now);
      else if (request.dx == 0)
        Continue(now);
      return value(0);
    case Service::kVolume >> 8:
      if (request.dx == Service::kVolumeQuery) return value(percent_);
      SetVolume(request.dx, now);
      return value(0);
    case Service::kSendThrough >> 8:
      SendThrough(request.data);
      return value(0);
    default:
      return value(Service::kUnknown);
  }
}

}  // namespace tavlo::player
