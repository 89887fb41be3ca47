// SDL wakes its own wait for events by sending an event to its window over a second
// X connection. On a loaded machine that event can reach the X server after the window
// was destroyed at the end of the run; the server answers BadWindow, and Xlib's default
// handler would end the program with status 1 at the very end of a good run. That one
// error is dropped; every other X error goes to the handler that was there before.
#pragma once

namespace machine::window {

void dropStaleWakeUpErrors();  // before SDL's video starts

}  // namespace machine::window
