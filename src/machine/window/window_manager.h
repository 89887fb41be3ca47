// Whether a window manager looks after the window: on X11 one that says so on the root
// window (_NET_SUPPORTING_WM_CHECK); every other window system has its compositor.
// Without one, nothing answers a request for fullscreen: the program moves and sizes
// the window itself.
#pragma once
#include <SDL.h>

namespace machine::window {

bool windowManagerRuns(SDL_Window* window);

}  // namespace machine::window
