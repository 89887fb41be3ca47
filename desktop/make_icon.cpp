// make_icon SIZE OUT.png: the launcher's icon, drawn for its size. A lit plastic ball
// in the demo's colours over a dark screen with a grid floor, on a rounded square: the
// ball alone must read at 16 pixels, so the small sizes drop the grid and grow the ball.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Colour {
  double r, g, b, a;
};

// One point of the icon in unit coordinates (0..1 across and down).
Colour sample(double x, double y, int size) {
  const bool small = size <= 32;
  // The rounded square.
  const double corner = 0.18, inset = small ? 0.0 : 0.02;
  const double qx = std::max(std::abs(x - 0.5) - (0.5 - inset - corner), 0.0);
  const double qy = std::max(std::abs(y - 0.5) - (0.5 - inset - corner), 0.0);
  if (std::hypot(qx, qy) > corner) return {0, 0, 0, 0};
  // The screen: deep blue at the top to black at the floor.
  Colour c{0.02, 0.03 + 0.10 * (1 - y), 0.10 + 0.30 * (1 - y), 1};
  if (!small && y > 0.70) {  // a grid floor in perspective
    const double depth = (y - 0.70) / 0.30;
    const double row = std::fmod(std::sqrt(depth) * 4.0, 1.0);
    const double column = std::fmod((x - 0.5) / (0.15 + depth) * 3.0 + 10.25, 1.0);
    if (row < 0.12 || column < 0.08) c = {0.10, 0.55, 0.75, 1};
  }
  // The ball, lit from the upper left, with a white highlight.
  const double cx = 0.5, cy = small ? 0.5 : 0.45, radius = small ? 0.40 : 0.33;
  const double dx = (x - cx) / radius, dy = (y - cy) / radius;
  const double d2 = dx * dx + dy * dy;
  if (d2 <= 1) {
    const double nz = std::sqrt(1 - d2);
    const double lx = -0.5, ly = -0.6, lz = 0.62;  // toward the light, about unit length
    const double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
    // The reflection of the light about the normal, seen from the front.
    const double rz = 2 * (dx * lx + dy * ly + nz * lz) * nz - lz;
    const double specular = std::pow(std::max(0.0, rz), 24);
    const double shade = 0.12 + 0.88 * diffuse;
    Colour ball{std::min(1.0, 0.95 * shade + specular), std::min(1.0, 0.45 * shade + specular),
                std::min(1.0, 0.10 * shade + specular), 1};
    // A dark rim keeps the edge of the ball clear against the screen.
    if (d2 > (small ? 0.80 : 0.90)) ball = {ball.r * 0.35, ball.g * 0.35, ball.b * 0.35, 1};
    c = ball;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "make_icon: SIZE must be 16 to 1024\n");
    return 2;
  }
  // Each pixel the average of 8 x 8 samples, so edges are smooth at every size.
  constexpr int kSub = 8;
  std::vector<png_byte> out(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Colour s = sample((x + (sx + 0.5) / kSub) / size, (y + (sy + 0.5) / kSub) / size, size);
          sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
        }
      }
      png_byte* p = &out[(size_t(y) * size + x) * 4];
      const double alpha = sum.a / (kSub * kSub);
      const auto channel = [&](double premultiplied) {
        return png_byte(std::lround(std::clamp(sum.a > 0 ? premultiplied / sum.a : 0.0, 0.0, 1.0) * 255));
      };
      p[0] = channel(sum.r);
      p[1] = channel(sum.g);
      p[2] = channel(sum.b);
      p[3] = png_byte(std::lround(alpha * 255));
    }
  }
  png_image icon{};
  icon.version = PNG_IMAGE_VERSION;
  icon.width = png_uint_32(size);
  icon.height = png_uint_32(size);
  icon.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&icon, argv[2], 0, out.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
