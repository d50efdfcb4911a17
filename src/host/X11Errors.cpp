/*
 * Installs an Xlib error handler that swallows a BadWindow raised by a SendEvent request and
 * passes other errors to the handler it displaced.
 */
#include "host/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace tavlo::host {
namespace {

XErrorHandler previousHandler = nullptr;

int LateWakeUpHandler(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void TolerateLateWakeUps() {
  const XErrorHandler replaced = XSetErrorHandler(LateWakeUpHandler);
  // On a repeated call Xlib hands back this very handler; storing it would make it call itself
  // without end.
  if (replaced != LateWakeUpHandler) previousHandler = replaced;
}

}  // namespace tavlo::host
