/*
 * Pushes made-up key, text and window events into SDL's queue and checks what the window frontend
 * makes of them: entries in the key stream, held keys in the matrix or a request to close. Nothing
 * happens to an event until Present runs, so the helpers that look at keys call it first. Keys
 * such as F1 reach the stream through key events, while letters come from text events and their
 * key events only set the matrix.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/Keyboard.h"
#include "host/Machine.h"
#include "host/ProgramExit.h"

namespace tavlo::host {
namespace {

// The window frontend on SDL's offscreen driver: the real event handling,
// fed with made-up events, and no display needed.
class SdlFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stays empty if the variable was not set, so that TearDown can tell unset from an empty
    // value.
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) saved_ = old;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    MachineOptions options;
    options.frontend = FrontendKind::Window;
    options.scale = 1;
    try {
      machine_ = std::make_unique<Machine>(options);
    } catch (const ProgramExit&) {
      GTEST_SKIP() << "SDL has no offscreen video driver here";
    }
  }
  void TearDown() override {
    // The machine goes first, so that it ends under the driver it was started with. After a
    // skipped SetUp the pointer is empty and this does nothing.
    machine_.reset();
    if (saved_)
      ::setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    else
      ::unsetenv("SDL_VIDEODRIVER");
  }

  void Key(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }
  void Tap(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    Key(scancode, true, mod);
    Key(scancode, false, mod);
  }
  void Text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Cuts a text that is too long for the event's fixed array and still ends it with a zero.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
  }
  void Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    SDL_PushEvent(&event);
  }
  std::vector<std::string> Keys() {
    machine_->Present();
    std::vector<std::string> keys;
    while (!machine_->Stream().Empty()) keys.push_back(machine_->Stream().Pop());
    return keys;
  }
  // Handles the waiting events first, so a test can push an event and ask at once. The key stream
  // is not emptied by this.
  bool Held(Pc98Key key) {
    machine_->Present();
    return machine_->Matrix().Held(key);
  }

  std::optional<std::string> saved_;
  std::unique_ptr<Machine> machine_;
};

using Texts = std::vector<std::string>;

TEST_F(SdlFrontendTest, ExtendedKeysGiveTheirCodes) {
  Tap(SDL_SCANCODE_F1);
  // No Shift key goes down here, so the shifted code has to come from the modifiers in the event
  // itself.
  Tap(SDL_SCANCODE_F1, KMOD_LSHIFT);
  Tap(SDL_SCANCODE_PAGEUP);
  Tap(SDL_SCANCODE_HOME, KMOD_RSHIFT);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Keys(),
            (Texts{ExtendedKey(59), ExtendedKey(84), ExtendedKey(81), ExtendedKey(119), "\r"}));
}

TEST_F(SdlFrontendTest, HeldKeyRepeatsIntoTheStream) {
  Key(SDL_SCANCODE_PAGEUP, true);
  // Each repeat adds an entry to the stream, but the key is held only once and a single release
  // lets go of it.
  Key(SDL_SCANCODE_PAGEUP, true, KMOD_NONE, true);
  Key(SDL_SCANCODE_PAGEUP, true, KMOD_NONE, true);
  EXPECT_EQ(Keys().size(), 3u);
  EXPECT_TRUE(Held(Pc98Key::RollUp));
  Key(SDL_SCANCODE_PAGEUP, false);
  EXPECT_FALSE(Held(Pc98Key::RollUp));
}

TEST_F(SdlFrontendTest, KeysSetTheMatrixByPosition) {
  Key(SDL_SCANCODE_D, true);
  // The key to the right of P is @ on a PC-98 keyboard, whatever the host's key is labelled, and
  // the left Alt stands in for Nfer.
  Key(SDL_SCANCODE_LEFTBRACKET, true);
  Key(SDL_SCANCODE_LALT, true);
  EXPECT_TRUE(Held(Pc98Key::D));
  EXPECT_TRUE(Held(Pc98Key::At));
  EXPECT_TRUE(Held(Pc98Key::Nfer));
  Key(SDL_SCANCODE_D, false);
  EXPECT_FALSE(Held(Pc98Key::D));
  EXPECT_TRUE(Held(Pc98Key::At));
}

TEST_F(SdlFrontendTest, TextInputTypesButNotWithAlt) {
  // One event may carry several characters, and each becomes an entry of its own.
  Text("a;");
  EXPECT_EQ(Keys(), (Texts{"a", ";"}));
  Key(SDL_SCANCODE_RALT, true);
  // Text that arrives under Alt is thrown away and not kept for later: after the release only the
  // y comes out.
  Text("x");
  EXPECT_EQ(Keys(), Texts{});
  Key(SDL_SCANCODE_RALT, false);
  Text("y");
  EXPECT_EQ(Keys(), Texts{"y"});
}

TEST_F(SdlFrontendTest, CapsStaysHeldWhileLocked) {
  // The lock state in the modifiers decides, not the movement of the key. The release with
  // KMOD_CAPS still set leaves Caps held, and the later press without it lets go.
  Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
  Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
  EXPECT_TRUE(Held(Pc98Key::Caps));
  Tap(SDL_SCANCODE_A, KMOD_CAPS);
  EXPECT_TRUE(Held(Pc98Key::Caps));
  Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_NONE);
  EXPECT_FALSE(Held(Pc98Key::Caps));
}

TEST_F(SdlFrontendTest, AltEnterTypesNothing) {
  Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  Tap(SDL_SCANCODE_RETURN, KMOD_LALT);
  Key(SDL_SCANCODE_LALT, false);
  EXPECT_EQ(Keys(), Texts{});
}

TEST_F(SdlFrontendTest, LosingFocusLetsGoOfHeldKeys) {
  Key(SDL_SCANCODE_D, true);
  Key(SDL_SCANCODE_LSHIFT, true);
  EXPECT_TRUE(Held(Pc98Key::D));
  // No release was pushed for either key, so the loss of focus alone has to clear them.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(Held(Pc98Key::D));
  EXPECT_FALSE(Held(Pc98Key::Shift));
}

TEST_F(SdlFrontendTest, CloseButtonRequestsClose) {
  EXPECT_FALSE(machine_->CloseRequested());
  Window(SDL_WINDOWEVENT_CLOSE);
  machine_->Present();
  EXPECT_TRUE(machine_->CloseRequested());
}

TEST_F(SdlFrontendTest, IdleWaitInTheWindowDoesNotEndTheProgram) {
  // With an empty script the headless machine ends the program at such a wait; here a thrown
  // ProgramExit would fail the test.
  machine_->IdleWait();
  EXPECT_FALSE(machine_->VirtualTime());
  EXPECT_FALSE(machine_->Headless());
}

}  // namespace
}  // namespace tavlo::host
