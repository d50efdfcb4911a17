#pragma once

namespace tavlo::host {

// SDL wakes its own event wait by sending an event to the window over a
// second connection to the X server. At the close, the server may take that
// event after the window is gone and answer BadWindow, which Xlib's default
// handler turns into exit status 1 for a program that ended cleanly. This
// handler lets exactly that error pass and leaves every other to the handler
// it replaces. Set it before SDL starts: SDL puts back the handler it
// found just before it closes its connections, where that error comes in.
void TolerateLateWakeUps();

}  // namespace tavlo::host
