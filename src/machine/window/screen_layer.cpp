#include "machine/window/screen_layer.h"

#include <algorithm>
#include <cstring>

namespace machine::window {

std::vector<uint32_t> averageDown(const std::vector<uint32_t>& argb, Size from, Size to) {
  std::vector<uint32_t> out(size_t(to.width) * to.height);
  // Spans in units of 1 / (from x to): output pixel i covers [i * from, (i + 1) * from) of
  // source pixels of width `to`.
  auto weights = [](int sourceCount, int outCount, int i, int s) {
    const long lo = std::max<long>(long(i) * sourceCount, long(s) * outCount);
    const long hi = std::min<long>(long(i + 1) * sourceCount, long(s + 1) * outCount);
    return hi > lo ? hi - lo : 0;
  };
  for (int oy = 0; oy < to.height; ++oy) {
    const int sy0 = oy * from.height / to.height;
    const int sy1 = std::min(from.height - 1, ((oy + 1) * from.height - 1) / to.height);
    for (int ox = 0; ox < to.width; ++ox) {
      const int sx0 = ox * from.width / to.width;
      const int sx1 = std::min(from.width - 1, ((ox + 1) * from.width - 1) / to.width);
      double sum[4] = {}, total = 0;
      for (int sy = sy0; sy <= sy1; ++sy) {
        const long wy = weights(from.height, to.height, oy, sy);
        for (int sx = sx0; sx <= sx1; ++sx) {
          const double w = double(wy) * double(weights(from.width, to.width, ox, sx));
          const uint32_t p = argb[size_t(sy) * from.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += w * double((p >> (8 * c)) & 0xFF);
          total += w;
        }
      }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= uint32_t(total > 0 ? sum[c] / total + 0.5 : 0) << (8 * c);
      out[size_t(oy) * to.width + ox] = p;
    }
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
  if (size.width == 0) return;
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
  if (area.width < size_.width || area.height < size_.height) return drawAveraged(renderer, area);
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
