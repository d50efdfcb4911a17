#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Clock.h"
#include "host/Frontend.h"
#include "host/GraphicsPlane.h"
#include "host/HostAccess.h"
#include "host/Keyboard.h"
#include "host/TextPlane.h"

namespace tavlo::host {

class Font;
class KeyScriptPlayer;
class PortBus;

enum class FrontendKind { Window, Headless };

// What the host options of the command line choose (consumed before the
// program's own switch text is built).
struct MachineOptions {
  FrontendKind frontend = FrontendKind::Window;
  std::optional<std::string> keyScript;  // --keys / --keys-file, already read
  std::string dumpTextPath;              // --dump-text
  std::string screenshotPath;            // --screenshot
  int scale = 0;                         // --scale, 0 = largest that fits
  bool realTime = false;                 // --real-time: headless on the real clock
};

// The stand-in for the PC-9801 and MS-DOS: the one door from the program to
// the host. Everything above host/ reaches screen, keyboard, time, ports and
// the environment through here.
class Machine {
 public:
  // Builds the machine and its frontend; the window opens here.
  explicit Machine(const MachineOptions& options, const HostAccess& host = HostAccess::System());
  // For unit tests: a headless machine with the given clock and frontend.
  Machine(std::unique_ptr<Clock> clock, std::unique_ptr<Frontend> frontend);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  TextPlane& Text() { return text_; }
  const TextPlane& Text() const { return text_; }
  GraphicsPlane& Graphics() { return graphics_; }
  const GraphicsPlane& Graphics() const { return graphics_; }
  const Font& GetFont() const { return *font_; }
  PortBus& Ports() { return *ports_; }

  // --- keyboard --------------------------------------------------------
  // The next key text from the key stream (the script's first), or empty.
  // Never blocks.
  std::string ReadKey();
  // Bits of a key group as held now (real keyboard and script together).
  uint8_t KeyGroupBits(int group);
  // The raw stream and matrix the frontend fills.
  KeyStream& Stream() { return stream_; }
  KeyMatrix& Matrix() { return matrix_; }
  const KeyMatrix& Matrix() const { return matrix_; }
  // Drops every key waiting in the stream (not the script's).
  void DiscardKeys() { stream_.Clear(); }

  // A wait with nothing due before the next host event: long enough that
  // an idle window costs no CPU, short enough to notice a lost signal.
  static constexpr int kIdleBlockMicroseconds = 1000000;
  // Called by every loop that waits for a key and found none: blocks on host
  // events for up to maxWaitMicroseconds (a key or a window event ends it at
  // once; while a key script runs, at most a few milliseconds), or lets
  // virtual time pass. In a headless run whose script is used up it ends
  // the program (ProgramExit 0).
  void IdleWait(int maxWaitMicroseconds = kIdleBlockMicroseconds);
  // A source of input besides the keyboard (a MIDI keyboard) is open or
  // closed. While one is, a headless idle wait also waits real time (up to
  // the virtual time it lets pass), so that the outside input can arrive.
  void SetLiveInput(bool live) { liveInput_ = live; }
  // Safe from any thread: ends the idle wait in progress, so input that came
  // in is handled at once.
  void Wake();
  // Lets up to maxWaitMicroseconds pass while the program waits for outside
  // input (a module's answer) rather than for a key: Wake ends it early.
  // The window stays alive meanwhile; headless, virtual time passes as well
  // (in real time while live input is open). Never ends the program.
  void AwaitInput(int maxWaitMicroseconds);
  // Set by the window's close button; the program decides what it means.
  // A termination signal counts as a close request, too.
  bool CloseRequested() const { return closeRequested_ || TerminationSignal() != 0; }
  // SIGTERM or SIGHUP when one has come (see CatchTerminationSignals), else 0.
  int TerminationSignal() const;
  void RequestClose() { closeRequested_ = true; }
  void ClearCloseRequest() { closeRequested_ = false; }

  // --- time --------------------------------------------------------------
  // The PC-9801 wait port: about 0.15 ms.
  void IoWait();
  // The pause between the key-matrix scan's two reads: no sleep in real time.
  void KeyMatrixPause();
  void DelayMicroseconds(uint64_t microseconds);
  uint64_t Microseconds() const;
  double SecondsSinceMidnight() const;
  bool VirtualTime() const;

  // --- sound and status ----------------------------------------------------
  void Beep();
  int BeepCount() const { return beeps_; }
  bool Headless() const;

  // --- outputs -------------------------------------------------------------
  // An output could not be opened or failed while writing. The program goes
  // on without it, but a headless run must not end as a success.
  void NoteOutputFailure() { outputFailed_ = true; }
  bool OutputFailed() const { return outputFailed_; }
  // Ends every device on the port bus, so their outputs send what they
  // still hold and report how it went, before the exit status is decided.
  void CloseOutputs();

  // --- screen --------------------------------------------------------------
  // Shows the screen now if it changed (the frontend otherwise shows it at
  // its next pump).
  void Present();
  // Composes the 640x400 screen (0x00RRGGBB per pixel).
  std::vector<uint32_t> Compose() const;
  // Writes the --dump-text and --screenshot files, if asked for; false
  // (with the reason on stderr) when one cannot be written.
  bool WriteDumps() const;
  // The text dump: 25 rows of text as UTF-8, an empty line, 25 rows of
  // attribute characters, "beeps N".
  std::string TextDump() const;

  // The window's title comes from source, asked again at every pump (it
  // may change while the program runs: an output lost and found again).
  void SetTitleSource(std::function<std::string()> source);
  const std::string& Title() const { return title_; }

  // --- environment and files ---------------------------------------------------
  const HostAccess& Host() const { return *host_; }
  std::optional<std::string> GetEnv(const std::string& name) const { return host_->GetEnv(name); }
  std::string CurrentDirectory() const { return host_->CurrentDirectory(); }

 private:
  void PumpFrontend(int waitMicroseconds);

  TextPlane text_;
  GraphicsPlane graphics_;
  KeyStream stream_;
  KeyMatrix matrix_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Frontend> frontend_;
  std::unique_ptr<KeyScriptPlayer> script_;
  std::unique_ptr<PortBus> ports_;
  MachineOptions options_;
  const HostAccess* host_ = &HostAccess::System();
  uint64_t lastPumpMicroseconds_ = 0;
  int beeps_ = 0;
  bool closeRequested_ = false;
  bool outputFailed_ = false;
  bool liveInput_ = false;
  struct WakeSignal;
  std::unique_ptr<WakeSignal> wake_;
  std::function<std::string()> titleSource_;
  std::string title_;
};

}  // namespace tavlo::host
