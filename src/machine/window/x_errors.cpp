#include "machine/window/x_errors.h"

#ifdef LUMIVO_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace machine::window {

#ifdef LUMIVO_HAVE_X11
namespace {

XErrorHandler previous = nullptr;
bool installed = false;

int handleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous ? previous(display, error) : 0;
}

}  // namespace

void dropStaleWakeUpErrors() {
  if (installed) return;
  previous = XSetErrorHandler(handleError);
  installed = true;
}
#else
void dropStaleWakeUpErrors() {}
#endif

}  // namespace machine::window
