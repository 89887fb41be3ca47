#include "machine/window/window_manager.h"

#include <SDL_syswm.h>

#ifdef LUMIVO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace machine::window {

#ifdef LUMIVO_HAVE_X11
namespace {

// The window named by the property, or 0.
::Window windowProperty(Display* display, ::Window of, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data)
    named = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return named;
}

}  // namespace
#endif

bool windowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#ifdef LUMIVO_HAVE_X11
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The root names the manager's window, which names itself: a stale property from a
  // manager that has gone names a window that is no more.
  const ::Window manager = windowProperty(display, DefaultRootWindow(display), check);
  return manager != 0 && windowProperty(display, manager, check) == manager;
#else
  return true;
#endif
}

}  // namespace machine::window
