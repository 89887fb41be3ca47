#include "machine/look/crt_image.h"

#include <algorithm>
#include <cmath>

#include "machine/look/crt_settings.h"

namespace machine {

int crtSamplesPerRow(int outputHeight) {
  const int samples = int(std::ceil(3.0f * kCrt.lines / float(std::max(outputHeight, 1))));
  return std::clamp(samples, 1, 32);
}

namespace {

float gaussian(float d, float sigma) { return std::exp(-d * d / (2.0f * sigma * sigma)); }

// Linear sampling of a picture at texture coordinate u (0..1 across), clamped to its edges:
// the two texels and the second one's weight.
struct LinearTap {
  int first, second;
  float weight;
};

LinearTap linearTap(float u, int size) {
  const float t = u * float(size) - 0.5f;
  const float base = std::floor(t);
  const int i = int(base);
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), t - base};
}

struct RowWeight {
  int row;
  float weight;
};

}  // namespace

RgbPicture renderCrt(const RgbPicture& screen, const RgbPicture& glow, int width, int height) {
  const int sw = screen.width, sh = screen.height;
  const float lines = kCrt.lines;
  // Each screen row as the beam draws it under every output column (alongLine in crt.frag).
  std::vector<float> along(size_t(sh) * size_t(width) * 3);
  for (int x = 0; x < width; ++x) {
    const float sx = (float(x) + 0.5f) / float(width) * float(sw);
    const int first = int(std::floor(sx)) - 1;
    float w[3], total = 0;
    int at[3];
    for (int k = 0; k < 3; ++k) {
      const float d = sx - (float(first + k) + 0.5f);
      w[k] = gaussian(d, kCrt.spotSigma);
      total += w[k];
      at[k] = std::clamp(first + k, 0, sw - 1);
    }
    for (int r = 0; r < sh; ++r)
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (int k = 0; k < 3; ++k) sum += w[k] * channel(screen.rgb[size_t(r) * size_t(sw) + size_t(at[k])], c);
        along[(size_t(r) * size_t(width) + size_t(x)) * 3 + size_t(c)] = sum / total;
      }
  }
  std::vector<LinearTap> glowColumns;
  glowColumns.resize(size_t(width));
  for (int x = 0; x < width; ++x) glowColumns[size_t(x)] = linearTap((float(x) + 0.5f) / float(width), glow.width);
  const int samples = crtSamplesPerRow(height);
  RgbPicture out{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  std::vector<RowWeight> rows;
  for (int y = 0; y < height; ++y) {
    // The beam lines around the row and how much of each it sees, summed by screen row.
    rows.clear();
    for (int s = 0; s < samples; ++s) {
      const float ly = (float(y) + (float(s) + 0.5f) / float(samples)) / float(height) * lines;
      const int nearest = int(std::floor(ly));
      for (int l = nearest - 1; l <= nearest + 1; ++l) {
        if (l < 0 || float(l) >= lines) continue;
        const float weight = gaussian(ly - (float(l) + 0.5f), kCrt.lineSigma) / float(samples);
        const int row = int(std::floor(float(l) * float(sh) / lines));
        auto same = std::find_if(rows.begin(), rows.end(), [row](const RowWeight& r) { return r.row == row; });
        if (same != rows.end()) same->weight += weight;
        else rows.push_back({row, weight});
      }
    }
    const LinearTap down = linearTap((float(y) + 0.5f) / float(height), glow.height);
    const uint32_t* glowTop = glow.rgb.data() + size_t(down.first) * size_t(glow.width);
    const uint32_t* glowBottom = glow.rgb.data() + size_t(down.second) * size_t(glow.width);
    uint32_t* line = out.rgb.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const LinearTap& across = glowColumns[size_t(x)];
      const int stripe = x % 3;
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        float beam = 0;
        for (const RowWeight& r : rows) beam += r.weight * along[(size_t(r.row) * size_t(width) + size_t(x)) * 3 + size_t(c)];
        const float top = channel(glowTop[across.first], c) * (1 - across.weight) + channel(glowTop[across.second], c) * across.weight;
        const float bottom =
            channel(glowBottom[across.first], c) * (1 - across.weight) + channel(glowBottom[across.second], c) * across.weight;
        const float light = beam + kCrt.glowStrength * (top * (1 - down.weight) + bottom * down.weight);
        const float v = std::clamp(light * (c == stripe ? 1.0f : kCrt.maskDim) * kCrt.gain, 0.0f, 1.0f);
        pixel |= uint32_t(std::lround(v * 255.0f)) << (16 - 8 * c);
      }
      line[x] = pixel;
    }
  }
  return out;
}

}  // namespace machine
