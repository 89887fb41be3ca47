#include "machine/window/gl_functions.h"

#include <SDL.h>

namespace machine::window {

bool GlFunctions::load() {
  bool all = true;
#define LUMIVO_GL_LOAD(type, name)                                                  \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                 \
  all = all && name != nullptr;
  LUMIVO_GL_FUNCTIONS(LUMIVO_GL_LOAD)
#undef LUMIVO_GL_LOAD
  return all;
}

}  // namespace machine::window
