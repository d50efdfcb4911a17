#include "host/SdlFrontend.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "host/Compositor.h"
#include "host/HostKeyMap.h"
#include "host/Keyboard.h"
#include "host/Machine.h"
#include "host/QuietStderr.h"
#include "host/X11Errors.h"

namespace tavlo::host {
namespace {

// A screen that changes on every pass (the player display) is still shown at
// most this often, so composing it cannot eat the processor.
constexpr uint64_t kFrameMilliseconds = 16;
// While no key has come for a while, what changes the screen is the
// player monitor's animation: twenty frames a second show it as well and
// cost the window less.
constexpr uint64_t kQuietFrameMilliseconds = 50;
constexpr uint64_t kKeyActiveMilliseconds = 500;
// Room left for the window's title bar when the scale is chosen to fit.
constexpr int kTitleBarAllowance = 40;

const char* const kWindowTitle = "TAVLO";

// Why no window could be shown, naming what the environment points at.
std::string NoDisplayReason() {
  const char* x = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0'))
    return "no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  std::string where;
  if (x != nullptr && *x != '\0') where = "no X server answers on DISPLAY=" + std::string(x);
  if (wayland != nullptr && *wayland != '\0')
    where += (where.empty() ? "" : " and ") +
             std::string("no Wayland compositor on WAYLAND_DISPLAY=") + wayland;
  return where + " (is it running, and may this user connect?)";
}

int LargestScaleThatFits() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
  const int scale =
      std::min(bounds.w / kScreenWidth, (bounds.h - kTitleBarAllowance) / kScreenHeight);
  return std::max(scale, 1);
}

}  // namespace

struct SdlFrontend::Resources {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Resources() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<SdlFrontend> SdlFrontend::Open(int scale, std::string& error) {
  // The program ends on SIGINT/SIGTERM as any other; SDL would turn them into
  // a quit event that the program might only ask about.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 640x400 picture redrawn only when it changes needs no GPU: the
  // software renderer on the window's own framebuffer starts without
  // loading OpenGL, which takes most of a second's tenth. The environment
  // (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) may still choose.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Xlib sets the title's UTF-8 property only under a UTF-8 character
  // type; the user's own, else C.UTF-8. Only the character type changes.
  if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
  // Before SDL's start: SDL puts back the handler it found when it ends,
  // and its last wake-up error comes in just then.
  TolerateLateWakeUps();
  int initialised = 0;
  {
    const QuietStderr quiet;  // the display libraries' own lines; the reason comes back below
    initialised = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (initialised != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto resources = std::make_unique<Resources>();
  // Without a display SDL falls back to drivers that show nothing; the user
  // would face a program with no window. Only when asked for by name do
  // they count (tests of this frontend use them).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = NoDisplayReason();
    return nullptr;
  }
  if (scale <= 0) scale = LargestScaleThatFits();
  resources->window =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_ALLOW_HIGHDPI);
  if (resources->window) resources->renderer = SDL_CreateRenderer(resources->window, -1, 0);
  if (resources->renderer)
    resources->texture =
        SDL_CreateTexture(resources->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          kScreenWidth, kScreenHeight);
  if (!resources->texture) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureBlendMode(resources->texture, SDL_BLENDMODE_NONE);
  SDL_RenderSetLogicalSize(resources->renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(resources->renderer, SDL_TRUE);
  // Events the program has no use for would only wake the key wait.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP})
    SDL_EventState(type, SDL_IGNORE);
  SDL_StartTextInput();
  return std::unique_ptr<SdlFrontend>(new SdlFrontend(std::move(resources), scale));
}

SdlFrontend::SdlFrontend(std::unique_ptr<Resources> resources, int scale)
    : resources_(std::move(resources)),
      scale_(scale),
      pixels_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {
  SDL_RendererInfo info{};
  software_ =
      SDL_GetRendererInfo(resources_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  Render(nullptr);
}

SdlFrontend::~SdlFrontend() = default;

bool SdlFrontend::FullScreen() const {
  return (SDL_GetWindowFlags(resources_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlFrontend::Pump(Machine& machine, int waitMicroseconds) {
  SDL_Event event;
  // A wait that timed out has already taken in every host event: polling
  // again would only cost an idle pass more.
  bool more = true;
  if (waitMicroseconds > 0) {
    const uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>((waitMicroseconds + 999) / 1000);
    // What is drawn is shown before the wait when its frame is due; a change
    // held back by the frame rate is shown when its frame comes, and the
    // wait goes on after it: the caller has nothing to do before its end.
    // (A short wait comes back in time anyway.)
    for (;;) {
      ShowIfChanged(machine);
      const uint64_t now = SDL_GetTicks64();
      if (now >= end) {
        more = false;
        break;
      }
      int milliseconds = static_cast<int>(end - now);
      const int due = FrameDueMilliseconds(machine);
      if (due >= 0 && milliseconds > static_cast<int>(kQuietFrameMilliseconds))
        milliseconds = std::min(milliseconds, std::max(due, 1));
      more = SDL_WaitEventTimeout(&event, milliseconds) != 0;
      if (more) {
        HandleEvent(machine, event);
        break;
      }
      if (due < 0 || milliseconds >= static_cast<int>(end - now)) break;
    }
  }
  while (more && SDL_PollEvent(&event)) HandleEvent(machine, event);
  ShowIfChanged(machine);
}

// SDL_PushEvent may be called from any thread; the event itself means nothing.
void SdlFrontend::Wake() {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

void SdlFrontend::HandleEvent(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      machine.RequestClose();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(machine, event.key);
      break;
    case SDL_TEXTINPUT:
      HandleTextInput(machine, event.text.text);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          machine.RequestClose();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released elsewhere never come back up here: let go of them
          // all, so no note keeps sounding. CAPS is a lock, not a held key.
          machine.Matrix().ReleaseAll();
          machine.Matrix().Set(Pc98Key::Caps, (SDL_GetModState() & KMOD_CAPS) != 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          machine.Matrix().Set(Pc98Key::Caps, (SDL_GetModState() & KMOD_CAPS) != 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          exposed_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      shownOnce_ = false;  // the texture's contents are gone
      break;
    default:
      break;
  }
}

bool SdlFrontend::AltHeld(const Machine& machine) const {
  const KeyMatrix& matrix = machine.Matrix();
  return matrix.Held(Pc98Key::Nfer) || matrix.Held(Pc98Key::Xfer) ||
         (SDL_GetModState() & (KMOD_ALT | KMOD_MODE)) != 0;
}

void SdlFrontend::HandleKey(Machine& machine, const SDL_KeyboardEvent& key) {
  lastKeyTicks_ = SDL_GetTicks64();
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool down = key.type == SDL_KEYDOWN;
  KeyMatrix& matrix = machine.Matrix();
  if (down && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
      ((key.keysym.mod & (KMOD_ALT | KMOD_MODE)) != 0 || AltHeld(machine))) {
    if (!key.repeat) ToggleFullScreen();
    return;
  }
  const std::optional<Pc98Key> pc98 = Pc98KeyOfScancode(scancode);
  // Ctrl+Z is undo, not the Z key the keyboard instrument plays.
  const bool undoChord = down && (key.keysym.mod & KMOD_CTRL) != 0 && scancode == SDL_SCANCODE_Z;
  // CAPS locks: its bit follows the host's lock state, not the key.
  if (pc98 && *pc98 != Pc98Key::Caps && !key.repeat && !undoChord) matrix.Set(*pc98, down);
  matrix.Set(Pc98Key::Caps, (key.keysym.mod & KMOD_CAPS) != 0);
  if (!down) return;
  // Held keys repeat through the host's key repeat, so ROLL UP held queues
  // one value step per repeat.
  const bool shifted = matrix.Held(Pc98Key::Shift) || (key.keysym.mod & KMOD_SHIFT) != 0;
  // CTRL with a letter: the text input sends nothing for it.
  if ((key.keysym.mod & KMOD_CTRL) != 0) {
    std::string chord =
        KeyTextOfControlChord(scancode, shifted ? ShiftState::Held : ShiftState::Released);
    if (!chord.empty()) {
      machine.Stream().Push(std::move(chord));
      return;
    }
  }
  std::string text = KeyTextOfScancode(scancode, shifted ? ShiftState::Held : ShiftState::Released);
  if (!text.empty()) machine.Stream().Push(std::move(text));
}

void SdlFrontend::HandleTextInput(Machine& machine, const char* text) {
  // Alt chords are NFER/XFER with a key (the pedal, the menu-line switch);
  // they must not also type.
  if (AltHeld(machine)) return;
  for (std::string& key : KeyTextsOfTextInput(text)) machine.Stream().Push(std::move(key));
}

void SdlFrontend::ToggleFullScreen() {
  SDL_SetWindowFullscreen(resources_->window, FullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  exposed_ = true;
}

uint64_t SdlFrontend::FrameMilliseconds(uint64_t now) const {
  return now - lastKeyTicks_ < kKeyActiveMilliseconds ? kFrameMilliseconds
                                                      : kQuietFrameMilliseconds;
}

bool SdlFrontend::ChangePending(const Machine& machine) const {
  return !shownOnce_ || machine.Text().Version() != shownTextVersion_ ||
         machine.Graphics().Version() != shownGraphicsVersion_;
}

int SdlFrontend::FrameDueMilliseconds(const Machine& machine) const {
  if (!ChangePending(machine)) return -1;
  const uint64_t now = SDL_GetTicks64();
  const uint64_t next = lastShowTicks_ + FrameMilliseconds(now);
  return next > now ? static_cast<int>(next - now) : 0;
}

void SdlFrontend::ShowIfChanged(Machine& machine) {
  const uint64_t textVersion = machine.Text().Version();
  const uint64_t graphicsVersion = machine.Graphics().Version();
  const bool changed = ChangePending(machine);
  const uint64_t now = SDL_GetTicks64();
  if (changed && (!shownOnce_ || now - lastShowTicks_ >= FrameMilliseconds(now))) {
    int lastRow = -1;
    const int firstRow = ComposeChanged(machine.Text(), machine.Graphics(), machine.GetFont(),
                                        pixels_, composed_, lastRow);
    // Only the rows drawn again go to the texture, and from there to the
    // window; nothing drawn again leaves the window as it is.
    if (firstRow <= lastRow) {
      const SDL_Rect rows{0, firstRow * 16, kScreenWidth, (lastRow - firstRow + 1) * 16};
      SDL_UpdateTexture(resources_->texture, &rows, pixels_.data() + rows.y * kScreenWidth,
                        kScreenWidth * static_cast<int>(sizeof(uint32_t)));
      if (!exposed_ && shownOnce_) {
        Render(&rows);
      } else {
        exposed_ = true;
      }
    }
    shownOnce_ = true;
    shownTextVersion_ = textVersion;
    shownGraphicsVersion_ = graphicsVersion;
    lastShowTicks_ = now;
  }
  if (exposed_) {
    Render(nullptr);
    exposed_ = false;
  }
}

void SdlFrontend::Render(const SDL_Rect* rows) {
  // The picture covers a window of a whole multiple of its size, and the
  // copy (no blending) writes every pixel of it: only a border around it
  // (full screen) needs clearing.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(resources_->renderer, &width, &height);
  const bool covered = shownOnce_ && width % kScreenWidth == 0 && height % kScreenHeight == 0 &&
                       width / kScreenWidth == height / kScreenHeight;
  if (!covered) {
    SDL_SetRenderDrawColor(resources_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(resources_->renderer);
  }
  // The software renderer draws into the window's own picture, which stays
  // from frame to frame: only rows drawn again need copying. The others
  // render into buffers that do not keep the last frame.
  const SDL_Rect* part = covered && software_ ? rows : nullptr;
  if (shownOnce_) SDL_RenderCopy(resources_->renderer, resources_->texture, part, part);
  SDL_RenderPresent(resources_->renderer);
}

void SdlFrontend::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(resources_->window, title.c_str());
}

void SdlFrontend::Bell() {
  // The console bell of the terminal the program was started from, if any.
  if (::isatty(STDERR_FILENO)) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\a", 1);
  }
}

}  // namespace tavlo::host
