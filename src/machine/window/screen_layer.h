// One picture drawn sharp onto an area of the window: uploaded at its own size,
// repeated to a whole multiple of it in an intermediate texture, and scaled from there
// to the area, so only the rows and columns where two pixels meet are blended. Where
// the area is less than half the picture's size (text at 320 x 240) it is averaged down
// on the CPU instead, so no column of a character is dropped. Layers with transparent pixels
// are blended over what is drawn before them.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "machine/window/letterbox.h"

namespace machine::window {

class ScreenLayer {
 public:
  explicit ScreenLayer(bool transparent) : transparent_(transparent) {}
  ScreenLayer(const ScreenLayer&) = delete;
  ScreenLayer& operator=(const ScreenLayer&) = delete;
  ~ScreenLayer() { release(); }

  // ARGB pixels, width x height; the layer keeps a copy (and only that without a renderer).
  void set(SDL_Renderer* renderer, const uint32_t* argb, Size size);
  void draw(SDL_Renderer* renderer, const Rect& area, Size maxTexture, bool targetsSupported);
  void release();
  void targetsLost() { intermediateStale_ = true; }
  bool empty() const { return size_.width == 0; }
  Size size() const { return size_; }
  const uint32_t* pixels() const { return pixels_.data(); }

 private:
  SDL_Texture* make(SDL_Renderer* renderer, int access, Size size, SDL_ScaleMode scaleMode);
  void drawAveraged(SDL_Renderer* renderer, const Rect& area);

  bool transparent_;
  std::vector<uint32_t> pixels_;
  Size size_;
  SDL_Texture* source_ = nullptr;
  Size sourceSize_;
  SDL_Texture* intermediate_ = nullptr;
  Size intermediateSize_;
  bool intermediateStale_ = true;
  SDL_Texture* averaged_ = nullptr;
  Size averagedSize_;
  bool averagedStale_ = true;
};

// The picture averaged down to a smaller size: each output pixel the mean of the source
// area under it, weighted by how much of each source pixel it covers.
std::vector<uint32_t> averageDown(const std::vector<uint32_t>& argb, Size from, Size to);

}  // namespace machine::window
