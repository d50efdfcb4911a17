#include "player/Resident.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/OutputConfig.h"
#include "host/PlayerChanges.h"
#include "host/PlayerLocks.h"
#include "host/PlayerMailbox.h"
#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"
#include "host/TextEncoding.h"
#include "player/Playback.h"
#include "player/PlayerTables.h"
#include "player/PortOutput.h"
#include "player/SongReader.h"

namespace tavlo::player {
namespace {

using host::PlayerMailbox;
using host::PlayerSegment;
using host::ProcessIdentity;
namespace Service = host::PlayerProtocol::Service;

// Ends a player process and waits until it is gone: SIGTERM lets it end
// cleanly (notes off, segment removed); one that does not within the limit
// is killed and its segment removed here. The caller holds the start-up
// lock, which the ending player's own removal waits for: it is told that
// the segment goes with it.
bool EndPlayer(const ProcessIdentity& owner, const std::string& name, bool removeSegment) {
  if (::kill(owner.pid, SIGTERM) != 0) return true;
  const auto gone = [&] { return ProcessIdentity::Of(owner.pid) != owner; };
  for (int i = 0; i < 500 && !gone(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!gone()) {
    ::kill(owner.pid, SIGKILL);
    for (int i = 0; i < 100 && !gone(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (removeSegment) {
    if (auto left = PlayerSegment::OpenExisting(name); left && left->Owner() == owner)
      PlayerSegment::Remove(name);
  }
  return gone();
}

// Makes this process's segment in place of a running player's (which is
// ended first) or the one a dead player left. The song number goes on from
// the segment replaced. The caller holds the start-up lock.
std::unique_ptr<PlayerSegment> TakeOverSegment(const std::string& name, std::string& error) {
  uint32_t songNumber = 1;
  if (auto old = PlayerSegment::OpenExisting(name)) {
    songNumber = old->SongNumber() + 1;
    const ProcessIdentity owner = old->Owner();
    if (old->OwnerAlive() && owner.pid != ::getpid()) {
      old.reset();
      if (!EndPlayer(owner, name, false)) {
        error = "the running player (process " + std::to_string(owner.pid) + ") does not end";
        return nullptr;
      }
    }
  }
  auto segment = PlayerSegment::Create(name, error);
  if (segment) segment->SetSongNumber(songNumber == 0 ? 1 : songNumber);
  return segment;
}

// The status command shows this path and may be run from another directory, where a relative one
// would mislead. If it cannot be resolved, the path stays as given.
std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

// Writes the one line of the start-up's outcome to the shell's kebri.
void Report(int fd, const std::string& line) {
  if (fd < 0) return;
  size_t done = 0;
  while (done < line.size()) {
    // A write may take only part of the line, so the rest is tried again. On an error the report
    // is given up, as there is nobody left to tell.
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Closes every descriptor above the standard three but keep: two calls
// whatever the limit, where closing each number up to it takes milliseconds.
void CloseInheritedDescriptors(int keep) {
  const auto closeRange = [](unsigned first, unsigned last) {
    if (first > last || ::close_range(first, last, 0) == 0) return;
    // A kernel without close_range.
    const auto limit = static_cast<unsigned>(std::min(::sysconf(_SC_OPEN_MAX), 65536L));
    for (unsigned fd = first; fd < limit && fd <= last; ++fd) ::close(static_cast<int>(fd));
  };
  const auto kept = static_cast<unsigned>(keep);
  if (keep < 3) {
    closeRange(3, ~0U);
    return;
  }
  closeRange(3, kept - 1);
  closeRange(kept + 1, ~0U);
}

// Points the standard streams away from the terminal or pipe they came from, so that a program
// reading kebri's output sees it end while the player lives on. Done after the report, when error
// messages are no longer needed.
void Detach() {
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int fd : {0, 1, 2}) ::dup2(null, fd);
  if (null > 2) ::close(null);
}

// The resident player itself; report is the pipe to the shell's kebri
// (-1 in the foreground).
int Resident(const KebriArguments& arguments, const Song& song, int report, std::ostream& error) {
  const auto fail = [&](const std::string& text) {
    if (report >= 0)
      Report(report, "kebri: " + text + "\n");
    else
      error << "kebri: " << text << "\n";
    return 1;
  };
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
  // Every thread started from here on leaves these to sigwait below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::array<std::unique_ptr<PortOutput>, 2> outputs;
  const host::outputs::OutputChoice choices[2] = {
      arguments.outA.value_or(DefaultPortAChoice()),
      arguments.outB.value_or(host::outputs::OutputChoice{})};
  if (choices[0].kind == host::outputs::OutputKind::None && !arguments.outA)
    return fail("port A: no hardware MIDI port and no SoundFont here; choose one with --out=");
  for (int port = 0; port < 2; ++port) {
    host::outputs::OutputStatus status = host::outputs::OutputStatus::Ok();
    outputs[port] = OpenPortOutput(choices[port], port == 0 ? "A" : "B", status);
    if (!status.IsOk())
      return fail("port " + std::string(port == 0 ? "A" : "B") + ": " + status.Message());
  }

  const std::string name = PlayerSegment::Name();
  std::string reason;
  std::unique_ptr<PlayerSegment> segment;
  std::unique_ptr<Playback> playback;
  {
    // Two players started at once take turns: the later one replaces the
    // earlier as a new song does.
    const PlayerSegment::StartUpLock lock(name);
    segment = TakeOverSegment(name, reason);
    if (!segment) return fail(reason);
    PlayerTables(*segment).Set(song, AbsolutePath(arguments.song));
    playback = std::make_unique<Playback>(song, *segment, std::move(outputs));
    playback->Start();
    segment->Publish();
  }
  if (report >= 0) {
    Report(report, "OK\n");
    ::close(report);
    Detach();
  }

  // A player whose segment another one has taken the place of (one that
  // did not see it start) cannot be reached any more: it ends itself.
  const timespec look{0, 250'000'000};
  while (sigtimedwait(&stopSignals, nullptr, &look) < 0 && segment->StillAt(name)) {
  }
  segment->Withdraw();
  // An editor asleep beside the song looks at once for what comes next.
  host::PlayerChanges(*segment).Raise();
  playback->Stop();
  // A newer player may have put its own segment in place: remove only ours.
  // (No lock here: a newer player holds it while it waits for this one.)
  if (segment->StillAt(name)) PlayerSegment::Remove(name);
  return 0;
}

int Play(const KebriArguments& arguments, std::ostream& error) {
  std::string reason;
  const auto song = LoadSongFile(arguments.song, reason);
  if (!song) {
    error << "kebri: " << reason << "\n";
    return 1;
  }
  if (arguments.foreground) return Resident(arguments, *song, -1, error);

  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    error << "kebri: cannot start the player\n";
    return 1;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    error << "kebri: cannot start the player\n";
    return 1;
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    // Descriptors of whoever started us (a test's pipes) must not stay open
    // for the player's lifetime.
    CloseInheritedDescriptors(pipeEnds[1]);
    ::setsid();
    // A shell's kebri that is gone before the report must not end the player.
    ::signal(SIGPIPE, SIG_IGN);
    std::_Exit(Resident(arguments, *song, pipeEnds[1], error));
  }
  ::close(pipeEnds[1]);
  std::string answer;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
    if (!answer.empty() && answer.back() == '\n') break;
  }
  ::close(pipeEnds[0]);
  if (answer == "OK\n") return 0;
  error << (answer.empty() ? "kebri: the player did not start\n" : answer);
  return 1;
}

// "A 40 13 19 = 40" or "A channel 3 controller 7 = 40" (channels from 1).
std::string LockText(const host::PlayerLock& lock) {
  char text[64];
  const char port = lock.port == 0 ? 'A' : 'B';
  if (lock.kind == host::PlayerProtocol::Locks::kAddress)
    std::snprintf(text, sizeof text, "%c %02X %02X %02X = %d", port, lock.bytes[0], lock.bytes[1],
                  lock.bytes[2], lock.value);
  else if (lock.bytes[1] == host::PlayerLock::kProgram)
    std::snprintf(text, sizeof text, "%c channel %d program = %d", port, lock.bytes[0] + 1,
                  lock.value);
  else
    std::snprintf(text, sizeof text, "%c channel %d controller %d = %d", port, lock.bytes[0] + 1,
                  lock.bytes[1], lock.value);
  return text;
}

// Used on the title while it is still in CP932, where a space is never the second byte of a
// character, so no character is cut.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int Control(const KebriArguments& arguments, std::ostream& out, std::ostream& error) {
  const std::string name = PlayerSegment::Name();
  const auto segment = PlayerSegment::OpenExisting(name);
  if (!segment || segment->Signature() != "KEBRI" || !segment->OwnerAlive()) {
    error << "kebri: no player is running\n";
    return 1;
  }
  if (arguments.command == KebriCommand::Stop) {
    if (EndPlayer(segment->Owner(), name, true)) return 0;
    error << "kebri: the player does not end\n";
    return 1;
  }
  if (arguments.command == KebriCommand::UnlockAll) {
    host::PlayerLocks(*segment).Clear();
    return 0;
  }
  const PlayerMailbox mailbox(*segment);
  bool answered = true;
  const auto call = [&](uint16_t ax, uint16_t dx) -> uint16_t {
    const auto answer = mailbox.Call(ax, dx);
    if (!answer) answered = false;
    return answer ? answer->ax : 0;
  };
  const auto text = [&](uint16_t address, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count && segment->Holds(address + i, 1); ++i) {
      const auto b = static_cast<char>(segment->Byte(address + i).load());
      if (b == 0) break;
      bytes.push_back(b);
    }
    return bytes;
  };
  switch (arguments.command) {
    case KebriCommand::Pause:
      call(Service::kPause, 1);
      break;
    case KebriCommand::Continue:
      call(Service::kPause, 0);
      break;
    case KebriCommand::Volume:
      call(Service::kVolume, static_cast<uint16_t>(arguments.volume));
      break;
    case KebriCommand::Bar: {
      const int from = arguments.barRelative ? call(Service::kBar, 0) : 0;
      const int bar = std::clamp(from + arguments.bar, 1, 0xFFFF);
      if (answered) out << "bar:    " << call(Service::kSeek, static_cast<uint16_t>(bar)) << "\n";
      break;
    }
    case KebriCommand::Status: {
      const std::string path = text(call(Service::kSongPath, 0), PlayerSegment::kSongPathLength);
      const std::string title =
          Trimmed(text(call(Service::kTitle, 0), PlayerSegment::kTitleLength));
      const int bar = call(Service::kBar, 0);
      const int tempo = call(Service::kTempo, 0);
      const int volume = call(Service::kVolume, Service::kVolumeQuery);
      const bool paused = segment->Byte(PlayerSegment::kPausedOffset).load() != 0;
      if (!answered) break;
      out << "song:   " << path << "\n"
          << "title:  " << host::Cp932ToUtf8(title) << "\n"
          << "bar:    " << bar << "\n"
          << "tempo:  " << tempo << "\n"
          << "volume: " << volume << "%\n"
          << "state:  " << (paused ? "paused" : "playing") << "\n";
      for (const host::PlayerLock& lock : host::PlayerLocks(*segment).Entries())
        out << "locked: " << LockText(lock) << "\n";
      break;
    }
    default:
      break;
  }
  if (answered) return 0;
  error << "kebri: the player does not answer\n";
  return 1;
}

}  // namespace

int RunKebri(const KebriArguments& arguments, std::ostream& out, std::ostream& error) {
  if (!arguments.error.empty()) {
    error << "kebri: " << arguments.error << "\n(kebri --help lists the commands)\n";
    return 2;
  }
  switch (arguments.command) {
    case KebriCommand::Help:
      out << KebriUsage();
      return 0;
    case KebriCommand::Usage:
      error << KebriUsage();
      return 2;
    case KebriCommand::ListOutputs:
      host::ListMidiOutputs(out);
      out << "Default: --out=" << DefaultPortAChoice().Text() << "\n";
      return 0;
    case KebriCommand::Play:
      return Play(arguments, error);
    default:
      return Control(arguments, out, error);
  }
}

}  // namespace tavlo::player
