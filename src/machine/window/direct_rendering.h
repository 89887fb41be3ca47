// Whether GL on the window's X display can reach a GPU at all: only through the server's
// direct rendering (DRI3, DRI2) or NVIDIA's own GLX. A server with none of them (Xvfb,
// Xvnc, a display over SSH) leaves GL to Mesa drawing on the CPU, so trying a GL renderer
// there only costs time: Mesa starts a thread per core and compiles its shaders, and SDL
// remakes the window for GL and back, which on a loaded machine kept it from being seen
// for over a minute.
#pragma once
#include <SDL.h>

namespace machine::window {

// False only where it is known that no GPU can draw: an X display without any of those.
bool glMayReachAGpu(SDL_Window* window);

}  // namespace machine::window
