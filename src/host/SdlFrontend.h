#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Compositor.h"
#include "host/Frontend.h"

namespace tavlo::host {

// The SDL2 window: the 640x400 screen at an integer scale (letterboxed in
// full screen), the real keyboard by position, the close button.
class SdlFrontend final : public Frontend {
 public:
  // Opens the window at the given scale (0 = the largest that fits the
  // desktop). Returns nothing, with the reason in error, when it cannot.
  static std::unique_ptr<SdlFrontend> Open(int scale, std::string& error);
  ~SdlFrontend() override;
  SdlFrontend(const SdlFrontend&) = delete;
  SdlFrontend& operator=(const SdlFrontend&) = delete;

  void Pump(Machine& machine, int waitMicroseconds) override;
  void Bell() override;
  void Wake() override;
  bool Headless() const override { return false; }
  void SetTitle(const std::string& title) override;

  int Scale() const { return scale_; }
  bool FullScreen() const;

 private:
  struct Resources;
  SdlFrontend(std::unique_ptr<Resources> resources, int scale);

  void HandleEvent(Machine& machine, const SDL_Event& event);
  void HandleKey(Machine& machine, const SDL_KeyboardEvent& key);
  void HandleTextInput(Machine& machine, const char* text);
  bool AltHeld(const Machine& machine) const;
  void ToggleFullScreen();
  // Composes the planes into the texture when they changed since the last
  // show, at most once per frame time; shows the texture when asked to.
  void ShowIfChanged(Machine& machine);
  // The least time between two frames now: shorter while keys come.
  uint64_t FrameMilliseconds(uint64_t now) const;
  bool ChangePending(const Machine& machine) const;
  // When the next frame may show a pending change; -1 when none is pending.
  int FrameDueMilliseconds(const Machine& machine) const;
  // The whole picture, or only the rows given where the renderer allows.
  void Render(const SDL_Rect* rows);

  std::unique_ptr<Resources> resources_;
  int scale_ = 1;
  std::vector<uint32_t> pixels_;
  ComposedScreen composed_;  // what pixels_ shows
  bool shownOnce_ = false;
  uint64_t shownTextVersion_ = 0;
  uint64_t shownGraphicsVersion_ = 0;
  uint64_t lastShowTicks_ = 0;
  uint64_t lastKeyTicks_ = 0;  // the last key event, for the frame rate
  bool exposed_ = false;
  bool software_ = false;  // the renderer draws into the window's picture
};

}  // namespace tavlo::host
