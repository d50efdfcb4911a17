#include <gtest/gtest.h>

#include "host/X11Errors.h"

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

int handedOn = 0;
int Recorder(Display*, XErrorEvent*) {
  ++handedOn;
  return 0;
}

TEST(X11Errors, OnlyALateWakeUpToAGoneWindowIsLetPass) {
  XSetErrorHandler(Recorder);
  tavlo::host::TolerateLateWakeUps();
  tavlo::host::TolerateLateWakeUps();  // twice must not make it its own previous handler
  const XErrorHandler installed = XSetErrorHandler(nullptr);
  ASSERT_NE(installed, nullptr);

  struct Case {
    unsigned char request;
    unsigned char error;
    int handedOn;
  };
  for (const Case& c : {Case{X_SendEvent, BadWindow, 0}, Case{X_SendEvent, BadValue, 1},
                        Case{X_CreateWindow, BadWindow, 1}, Case{X_MapWindow, BadAccess, 1}}) {
    handedOn = 0;
    XErrorEvent event{};
    event.request_code = c.request;
    event.error_code = c.error;
    installed(nullptr, &event);
    EXPECT_EQ(handedOn, c.handedOn) << int(c.request) << "/" << int(c.error);
  }
}

}  // namespace
