#include "machine/window/direct_rendering.h"

#include <SDL_syswm.h>

#include <initializer_list>

#ifdef LUMIVO_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace machine::window {

bool glMayReachAGpu(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#ifdef LUMIVO_HAVE_X11
  Display* display = info.info.x11.display;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace machine::window
