#include "machine/window/screen_layer.h"

#include <algorithm>
#include <cstring>

namespace machine::window {

namespace {

struct Tap {
  int source;
  uint32_t weight;  // the overlap in units of 1 / (from x to) of a pixel; each output's taps add up to `from`
};

// Output pixel i covers [i * from, (i + 1) * from) and source pixel s covers [s * to, (s + 1) * to).
std::vector<std::vector<Tap>> tapsFor(int from, int to) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    const long lo = long(i) * from, hi = long(i + 1) * from;
    for (int s = int(lo / to); s < from && long(s) * to < hi; ++s) {
      const long overlap = std::min(hi, long(s + 1) * to) - std::max(lo, long(s) * to);
      if (overlap > 0) taps[size_t(i)].push_back({s, uint32_t(overlap)});
    }
  }
  return taps;
}

}  // namespace

std::vector<uint32_t> averageDown(const std::vector<uint32_t>& argb, Size from, Size to) {
  const auto across = tapsFor(from.width, to.width);
  const auto down = tapsFor(from.height, to.height);
  // Across first, each channel summed with its weights, then down.
  std::vector<uint32_t> rows(size_t(from.height) * size_t(to.width) * 4);
  for (int y = 0; y < from.height; ++y)
    for (int x = 0; x < to.width; ++x) {
      uint32_t* sum = &rows[(size_t(y) * size_t(to.width) + size_t(x)) * 4];
      for (const Tap& t : across[size_t(x)]) {
        const uint32_t p = argb[size_t(y) * size_t(from.width) + size_t(t.source)];
        for (int c = 0; c < 4; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * t.weight;
      }
    }
  const uint64_t total = uint64_t(from.width) * uint64_t(from.height);
  std::vector<uint32_t> out(size_t(to.width) * size_t(to.height));
  for (int y = 0; y < to.height; ++y)
    for (int x = 0; x < to.width; ++x) {
      uint64_t sum[4] = {};
      for (const Tap& t : down[size_t(y)])
        for (int c = 0; c < 4; ++c) sum[c] += uint64_t(rows[(size_t(t.source) * size_t(to.width) + size_t(x)) * 4 + size_t(c)]) * t.weight;
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= uint32_t((sum[c] + total / 2) / total) << (8 * c);
      out[size_t(y) * size_t(to.width) + size_t(x)] = p;
    }
  return out;
}

SDL_Texture* ScreenLayer::make(SDL_Renderer* renderer, int access, Size size, SDL_ScaleMode scaleMode) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, size.width, size.height);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, scaleMode);
  SDL_SetTextureBlendMode(texture, transparent_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  return texture;
}

void ScreenLayer::release() {
  for (SDL_Texture** t : {&source_, &intermediate_, &averaged_})
    if (*t) {
      SDL_DestroyTexture(*t);
      *t = nullptr;
    }
  sourceSize_ = intermediateSize_ = averagedSize_ = {};
  intermediateStale_ = averagedStale_ = true;
}

void ScreenLayer::set(SDL_Renderer* renderer, const uint32_t* argb, Size size) {
  size_ = size;
  pixels_.assign(argb, argb + size_t(size.width) * size.height);
  intermediateStale_ = averagedStale_ = true;
  if (size.width == 0 || !renderer) return;
  if (!source_ || size != sourceSize_) {
    if (source_) SDL_DestroyTexture(source_);
    source_ = make(renderer, SDL_TEXTUREACCESS_STREAMING, size, SDL_ScaleModeNearest);
    sourceSize_ = size;
    intermediateSize_ = {};
    if (!source_) return;
  }
  SDL_UpdateTexture(source_, nullptr, pixels_.data(), size.width * 4);
}

void ScreenLayer::drawAveraged(SDL_Renderer* renderer, const Rect& area) {
  const Size to{area.width, area.height};
  if (!averaged_ || to != averagedSize_) {
    if (averaged_) SDL_DestroyTexture(averaged_);
    averaged_ = make(renderer, SDL_TEXTUREACCESS_STATIC, to, SDL_ScaleModeNearest);
    averagedSize_ = to;
    averagedStale_ = true;
    if (!averaged_) return;
  }
  if (averagedStale_) {
    const std::vector<uint32_t> smaller = averageDown(pixels_, size_, to);
    SDL_UpdateTexture(averaged_, nullptr, smaller.data(), to.width * 4);
    averagedStale_ = false;
  }
  const SDL_Rect destination{area.x, area.y, area.width, area.height};
  SDL_RenderCopy(renderer, averaged_, nullptr, &destination);
}

void ScreenLayer::draw(SDL_Renderer* renderer, const Rect& area, Size maxTexture, bool targetsSupported) {
  if (!source_ || area.width <= 0 || area.height <= 0) return;
  // Linear sampling lets every source pixel count while the area is at least half the
  // picture's size; below that whole columns would fall between the samples.
  if (area.width * 2 < size_.width || area.height * 2 < size_.height) return drawAveraged(renderer, area);
  SDL_Texture* shown = source_;
  if (targetsSupported) {
    const Size multiple = integerMultiple(size_, {area.width, area.height}, maxTexture);
    if (multiple != intermediateSize_ || !intermediate_) {
      if (intermediate_) SDL_DestroyTexture(intermediate_);
      intermediate_ = make(renderer, SDL_TEXTUREACCESS_TARGET, multiple, SDL_ScaleModeLinear);
      intermediateSize_ = multiple;
      intermediateStale_ = true;
    }
    if (intermediate_ && intermediateStale_ && SDL_SetRenderTarget(renderer, intermediate_) == 0) {
      SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer, source_, nullptr, nullptr);
      SDL_SetTextureBlendMode(source_, transparent_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_SetRenderTarget(renderer, nullptr);
      intermediateStale_ = false;
    }
    if (intermediate_ && !intermediateStale_) shown = intermediate_;
  }
  const SDL_Rect destination{area.x, area.y, area.width, area.height};
  SDL_RenderCopy(renderer, shown, nullptr, &destination);
}

}  // namespace machine::window
