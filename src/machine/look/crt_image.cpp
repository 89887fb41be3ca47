#include "machine/look/crt_image.h"

#include <algorithm>
#include <cmath>
#include <thread>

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

// The picture's channels as 0..1 floats, red, green, blue per pixel.
std::vector<float> channelsOf(const RgbPicture& picture) {
  std::vector<float> out(picture.rgb.size() * 3);
  for (size_t i = 0; i < picture.rgb.size(); ++i)
    for (int c = 0; c < 3; ++c) out[i * 3 + size_t(c)] = channel(picture.rgb[i], c);
  return out;
}

uint32_t toByte(float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

RgbPicture renderCrt(const RgbPicture& screen, const RgbPicture& glow, int width, int height) {
  const int sw = screen.width, sh = screen.height;
  const float lines = kCrt.lines;
  const std::vector<float> source = channelsOf(screen), glowLight = channelsOf(glow);
  // Each screen row as the beam draws it under every output column (alongLine in crt.frag).
  std::vector<float> along(size_t(sh) * size_t(width) * 3);
  for (int x = 0; x < width; ++x) {
    const float sx = (float(x) + 0.5f) / float(width) * float(sw);
    const int first = int(std::floor(sx)) - 1;
    float w[3], total = 0;
    size_t at[3];
    for (int k = 0; k < 3; ++k) {
      const float d = sx - (float(first + k) + 0.5f);
      w[k] = gaussian(d, kCrt.spotSigma);
      total += w[k];
      at[k] = size_t(std::clamp(first + k, 0, sw - 1)) * 3;
    }
    for (int r = 0; r < sh; ++r) {
      const float* row = source.data() + size_t(r) * size_t(sw) * 3;
      float* out = along.data() + (size_t(r) * size_t(width) + size_t(x)) * 3;
      for (int c = 0; c < 3; ++c) out[c] = (w[0] * row[at[0] + size_t(c)] + w[1] * row[at[1] + size_t(c)] + w[2] * row[at[2] + size_t(c)]) / total;
    }
  }
  std::vector<LinearTap> glowColumns;
  glowColumns.resize(size_t(width));
  for (int x = 0; x < width; ++x) glowColumns[size_t(x)] = linearTap((float(x) + 0.5f) / float(width), glow.width);
  const int samples = crtSamplesPerRow(height);
  RgbPicture out{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  const auto drawRows = [&](int from, int to) {
    std::vector<RowWeight> rows;
    for (int y = from; y < to; ++y) {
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
      const float* glowTop = glowLight.data() + size_t(down.first) * size_t(glow.width) * 3;
      const float* glowBottom = glowLight.data() + size_t(down.second) * size_t(glow.width) * 3;
      uint32_t* line = out.rgb.data() + size_t(y) * size_t(width);
      for (int x = 0; x < width; ++x) {
        const LinearTap& across = glowColumns[size_t(x)];
        const size_t left = size_t(across.first) * 3, right = size_t(across.second) * 3;
        const int stripe = x % 3;
        float light[3] = {0, 0, 0};
        for (const RowWeight& r : rows) {
          const float* beam = along.data() + (size_t(r.row) * size_t(width) + size_t(x)) * 3;
          for (int c = 0; c < 3; ++c) light[c] += r.weight * beam[c];
        }
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
          const float top = glowTop[left + size_t(c)] * (1 - across.weight) + glowTop[right + size_t(c)] * across.weight;
          const float bottom = glowBottom[left + size_t(c)] * (1 - across.weight) + glowBottom[right + size_t(c)] * across.weight;
          const float shown = light[c] + kCrt.glowStrength * (top * (1 - down.weight) + bottom * down.weight);
          pixel |= toByte(shown * (c == stripe ? 1.0f : kCrt.maskDim) * kCrt.gain) << (16 - 8 * c);
        }
        line[x] = pixel;
      }
    }
  };
  // Each row stands alone: a few threads share them out, and the picture is the same.
  std::vector<std::thread> helpers;
#ifdef __EMSCRIPTEN__
  const int parts = 1;  // the page is built without threads
#else
  constexpr int kMaximumThreads = 4;
  const int parts = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaximumThreads);
#endif
  for (int part = 1; part < parts; ++part)
    helpers.emplace_back(drawRows, height * part / parts, height * (part + 1) / parts);
  drawRows(0, height / parts);
  for (std::thread& helper : helpers) helper.join();
  return out;
}

}  // namespace machine
