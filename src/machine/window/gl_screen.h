// The window drawn through OpenGL, for the crt look: the picture (or the text screen)
// through crt.frag over the 4:3 area, and the other layers (the text over the picture,
// the host's panel and view) as they are, through overlay.frag. The context is OpenGL
// 3.3 core, or OpenGL ES 3.0 where that is what the display offers.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/window/gl_functions.h"
#include "machine/window/letterbox.h"

namespace machine::window {

class GlScreen {
 public:
  enum class Layer { Picture, TextOver, Panel, HostView, Count };

  // The GL attributes to ask for before the window is made: core first.
  static void askForCore();
  // A context for a window made with SDL_WINDOW_OPENGL and the looks' programs; null,
  // with the reason, when none can be had.
  static std::unique_ptr<GlScreen> create(SDL_Window* window, std::string& error);
  ~GlScreen();
  GlScreen(const GlScreen&) = delete;
  GlScreen& operator=(const GlScreen&) = delete;

  // ARGB pixels for a layer, uploaded at the next draw; none while the size is 0.
  void set(Layer layer, const uint32_t* argb, Size size);
  // The picture through the crt look over `area`, each other layer shown over its place
  // (places[layer]); then the frame is shown. Returns the microseconds spent waiting
  // for the display's refresh (vsync), which are not the drawing's.
  uint64_t draw(const Rect& area, const Rect (&places)[int(Layer::Count)]);
  // Whether showing a frame waits for the display's refresh, and so ends at it.
  bool presentsOnRefresh() const { return vsync_; }
  Size drawableSize() const;
  // "OpenGL 3.3 core on llvmpipe ..." or the like.
  const std::string& description() const { return description_; }

 private:
  GlScreen(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  bool build(bool es, std::string& error);
  unsigned program(const char* vertex, const char* fragment, bool es, std::string& error);
  void upload(int index);

  struct Texture {
    unsigned name = 0;
    std::vector<uint8_t> rgba;
    Size size;
    bool stale = false;
  };

  SDL_Window* window_;
  SDL_GLContext context_;
  GlFunctions gl_;
  unsigned crt_ = 0, overlay_ = 0, vertexArray_ = 0;
  Texture textures_[int(Layer::Count) + 1];  // the layers, then the picture's glow
  std::string description_;
  bool vsync_ = false;
};

}  // namespace machine::window
