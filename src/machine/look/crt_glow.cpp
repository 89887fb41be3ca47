#include "machine/look/crt_glow.h"

#include <cmath>

#include "machine/look/crt_settings.h"

namespace machine {

namespace {

constexpr int kRadius = 4;

struct Kernel {
  float weights[2 * kRadius + 1];
};

Kernel glowKernel() {
  Kernel k{};
  float total = 0;
  for (int i = -kRadius; i <= kRadius; ++i) {
    k.weights[i + kRadius] = std::exp(-float(i * i) / (2.0f * kCrt.glowSigma * kCrt.glowSigma));
    total += k.weights[i + kRadius];
  }
  for (float& w : k.weights) w /= total;
  return k;
}

int clampTo(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

}  // namespace

RgbPicture crtGlow(const RgbPicture& screen) {
  const int w = screen.width, h = screen.height;
  const Kernel k = glowKernel();
  std::vector<float> bright(size_t(w) * size_t(h) * 3), across(bright.size());
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
    for (int c = 0; c < 3; ++c) {
      const float v = channel(screen.rgb[i], c);
      bright[i * 3 + size_t(c)] = v * v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += k.weights[i + kRadius] * bright[(size_t(y) * size_t(w) + size_t(clampTo(x + i, w))) * 3 + size_t(c)];
        across[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = sum;
      }
  RgbPicture glow{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += k.weights[i + kRadius] * across[(size_t(clampTo(y + i, h)) * size_t(w) + size_t(x)) * 3 + size_t(c)];
        const float v = sum < 0 ? 0 : sum > 1 ? 1 : sum;
        pixel |= uint32_t(std::lround(v * 255.0f)) << (16 - 8 * c);
      }
      glow.rgb[size_t(y) * size_t(w) + size_t(x)] = pixel;
    }
  return glow;
}

}  // namespace machine
