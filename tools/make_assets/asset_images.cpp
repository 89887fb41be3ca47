#include "asset_images.h"

#include <algorithm>
#include <cmath>

#include "mask_mesh.h"
#include "noise.h"

namespace assetkit {

namespace {

// Texture colours. 0..15 the stone, dark to light; the rest paints.
constexpr int kStoneColours = 16;
constexpr int kRed = 16;        // 16..19 red ochre, dark to bright
constexpr int kBlack = 20;      // 20..22 charcoal
constexpr int kTurquoise = 23;  // 23..25
constexpr int kGold = 26;       // 26..28
constexpr int kWhite = 29;
// Colour 30 also tints the background in the textured style, through the
// shades the median cut gives it; a warm umber shares them with the many stone shades,
// so the background's gradients stay smooth there.
constexpr int kUmber = 30;
constexpr int kLapis = 31;

struct Colour {
  double r, g, b;
};

Colour mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t toByte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

double smoothstep(double edge0, double edge1, double x) {
  const double t = clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// Face coordinates of a texel: x across (-1 left .. 1 right), z up (1 top .. -1 bottom).
double faceX(int column) { return column / 127.5 - 1; }
double faceZ(int row) { return 1 - row / 127.5; }

// A triangle wave of period 1, 0..1.
double triangleWave(double t) { return 2 * std::fabs(t - std::floor(t + 0.5)); }

// The painted motifs, each a rough signed distance in face units (negative inside).
struct Motif {
  double distance;
  int colour;
};

double ellipseDistance(double x, double z, double cx, double cz, double rx, double rz) {
  const double dx = (x - cx) / rx;
  const double dz = (z - cz) / rz;
  return (std::sqrt(dx * dx + dz * dz) - 1) * std::min(rx, rz);
}

// Motifs in priority order: the first one that covers a point paints it. All of them
// stay inside the border along the outline.
std::vector<Motif> motifsAt(double x, double z) {
  std::vector<Motif> motifs;
  const double ax = std::fabs(x);
  const double rho = maskOutlineRadius(x, z);
  const double inside = (rho - 0.93) * 0.5;  // negative within the border
  // A black border along the outline with a turquoise line inside it.
  motifs.push_back({-inside, kBlack + 1});
  motifs.push_back({std::fabs(rho - 0.89) * 0.5 - 0.008, kTurquoise});
  // Black around the eyes with a gold ring.
  const double eye = ellipseDistance(ax, z, kMaskEyeCentreX, kMaskEyeCentreZ + 0.01, 0.22, 0.14);
  motifs.push_back({eye, kBlack});
  motifs.push_back({std::fabs(eye - 0.03) - 0.018, kGold + 1});
  // The third eye: a lapis diamond with a gold core on the forehead.
  motifs.push_back({(ax / 0.04 + std::fabs(z - 0.42) / 0.06 - 1) * 0.03, kGold + 2});
  motifs.push_back({(ax / 0.09 + std::fabs(z - 0.42) / 0.13 - 1) * 0.07, kLapis});
  // Two zigzag bands across the forehead, ending at the turquoise line.
  const double band = rho - 0.86;
  const double zig1 = 0.58 + 0.05 * triangleWave(x * 5);
  motifs.push_back({std::max(std::fabs(z - zig1) - 0.022, band), kRed + 2});
  const double zig2 = 0.70 - 0.05 * triangleWave(x * 5);
  motifs.push_back({std::max(std::fabs(z - zig2) - 0.016, band), kTurquoise + 1});
  // A gold line down the nose.
  motifs.push_back({std::max(ax - 0.022, std::fabs(z - 0.01) - 0.29), kGold});
  // Three slanted stripes on each cheek.
  for (int k = 0; k < 3; ++k) {
    const double line = -0.10 - 0.085 * k - 0.25 * (ax - 0.40);
    const double stripe = std::fabs(z - line) - 0.02 * (1.2 - 0.5 * (ax - 0.40));
    motifs.push_back({std::max(stripe, std::fabs(ax - 0.59) - 0.19), kRed + 1});
  }
  // Red lips.
  motifs.push_back({ellipseDistance(x, z, 0, -0.565, 0.20, 0.095), kRed});
  // White dots on the chin.
  motifs.push_back({ellipseDistance(x, z, 0, -0.80, 0.035, 0.035), kWhite});
  motifs.push_back({ellipseDistance(ax, z, 0.11, -0.76, 0.028, 0.028), kWhite});
  return motifs;
}

// Where a motif paints, and how far the point is from the nearest motif edge.
struct PaintSample {
  int colour;  // -1: bare stone
  double edge;
};

PaintSample paintAt(double x, double z) {
  PaintSample sample{-1, 1e9};
  for (const Motif& m : motifsAt(x, z)) {
    if (sample.colour < 0 && m.distance < 0) sample.colour = m.colour;
    sample.edge = std::min(sample.edge, std::fabs(m.distance));
  }
  return sample;
}

// A fade to zero within `margin` texels of the map's edges, so that what it scales tiles.
double edgeWindow(int row, int column, double margin) {
  const double d = std::min({row + 0.5, 255.5 - row, column + 0.5, 255.5 - column});
  return smoothstep(0, margin, d);
}

}  // namespace

std::vector<uint8_t> buildTexturePalette() {
  std::vector<Colour> colours;
  // Stone: dark umber through sandstone to ivory.
  const Colour stops[4] = {{10, 6, 4}, {32, 21, 13}, {52, 42, 30}, {62, 57, 47}};
  for (int k = 0; k < kStoneColours; ++k) {
    const double t = k / double(kStoneColours - 1) * 3;
    const int s = std::min(2, static_cast<int>(t));
    colours.push_back(mix(stops[s], stops[s + 1], t - s));
  }
  const Colour paints[16] = {
      {30, 6, 4},   {42, 10, 6},  {52, 16, 8},  {60, 27, 12},  // red ochre
      {3, 3, 4},    {7, 7, 9},    {13, 12, 14},                // charcoal
      {4, 26, 28},  {9, 38, 40},  {22, 50, 50},                // turquoise
      {42, 29, 6},  {53, 41, 11}, {61, 53, 24},                // gold
      {60, 60, 57},                                            // white
      {36, 25, 16}, {22, 28, 58},                              // umber, lapis
  };
  colours.insert(colours.end(), paints, paints + 16);
  std::vector<uint8_t> palette;
  for (const Colour& c : colours) {
    palette.push_back(toByte(std::min(c.r, 63.0)));
    palette.push_back(toByte(std::min(c.g, 63.0)));
    palette.push_back(toByte(std::min(c.b, 63.0)));
  }
  return palette;
}

std::vector<uint8_t> buildTexture() {
  std::vector<uint8_t> texture(kMapBytes);
  for (int row = 0; row < kMapSide; ++row) {
    for (int column = 0; column < kMapSide; ++column) {
      const double u = column / 256.0;
      const double v = row / 256.0;
      // Stone: warm sandstone with soft marble veins.
      const double cloud = fractalNoise(u, v, 4, 5, 11u);
      const double turbulence = fractalNoise(u, v, 8, 4, 23u);
      const double vein = triangleWave(u * 3 + v * 2 + turbulence * 2.2);
      double shade = 0.25 + 0.75 * cloud;
      shade = shade * (0.55 + 0.45 * smoothstep(0.0, 0.18, vein));
      int texel = static_cast<int>(std::clamp(shade * 1.35 * kStoneColours - 2, 0.0, kStoneColours - 1.0));
      if (vein < 0.05 && cloud > 0.45) texel = kUmber;  // the darkest line of a vein
      // Paint, with a hand-painted wobble on its edges and a little variation of tone.
      const double wobbleX = (valueNoise(u * 32, v * 32, 32, 31u) - 0.5) * 0.012;
      const double wobbleZ = (valueNoise(u * 32, v * 32, 32, 37u) - 0.5) * 0.012;
      const PaintSample paint = paintAt(faceX(column) + wobbleX, faceZ(row) + wobbleZ);
      if (paint.colour >= 0) {
        texel = paint.colour;
        const double tone = valueNoise(u * 24, v * 24, 24, 41u);
        if (paint.colour >= kRed && paint.colour < kRed + 4 && tone > 0.7) texel = std::min(paint.colour + 1, kRed + 3);
        if (paint.colour == kBlack && tone > 0.8) texel = kBlack + 1;
      }
      texture[row * kMapSide + column] = static_cast<uint8_t>(texel);
    }
  }
  return texture;
}

std::vector<uint8_t> buildBumpMap() {
  std::vector<uint8_t> bump(kMapBytes);
  for (int row = 0; row < kMapSide; ++row) {
    for (int column = 0; column < kMapSide; ++column) {
      const double u = column / 256.0;
      const double v = row / 256.0;
      // Hammered cells: each a shallow dome, the ridges between them raised.
      const CellDistances cell = cellular(u, v, 12, 57u);
      const double dent = std::min(1.0, cell.nearest);
      double height = 150 - 70 * dent * dent + 25 * smoothstep(0.0, 0.25, cell.second - cell.nearest);
      height += 14 * (fractalNoise(u, v, 16, 3, 61u) - 0.5);
      // Engraved lines along the painted motifs, away from the map's edges.
      const PaintSample paint = paintAt(faceX(column), faceZ(row));
      const double groove = 1 - smoothstep(0.004, 0.016, paint.edge);
      height -= 80 * groove * edgeWindow(row, column, 8);
      bump[row * kMapSide + column] = toByte(height);
    }
  }
  return bump;
}

std::vector<uint8_t> buildReflectionMap() {
  // Row = the normal's horizontal screen component, column = its vertical one
  // (column 0 facing up): a studio sky above a horizon, a dark ground below.
  std::vector<uint8_t> map(kMapBytes);
  constexpr double kHorizon = 120;
  for (int row = 0; row < kMapSide; ++row) {
    for (int column = 0; column < kMapSide; ++column) {
      const double u = row / 256.0;
      const double v = column / 256.0;
      double value;
      if (column < kHorizon) {
        const double t = column / kHorizon;  // 0 zenith .. 1 horizon
        value = 120 + 115 * t * t;
        const double clouds = fractalNoise(u, v, 4, 5, 71u);
        value += 40 * smoothstep(0.45, 0.75, clouds) * (1 - t * 0.6);
        value -= 12 * (1 - t);
        // two bright studio lights
        const double l1 = ((row - 72) / 22.0) * ((row - 72) / 22.0) + ((column - 52) / 14.0) * ((column - 52) / 14.0);
        const double l2 = ((row - 176) / 16.0) * ((row - 176) / 16.0) + ((column - 76) / 10.0) * ((column - 76) / 10.0);
        value = std::max(value, 255 - 40 * std::sqrt(l1));
        value = std::max(value, 250 - 50 * std::sqrt(l2));
      } else {
        const double t = (column - kHorizon) / (255 - kHorizon);  // 0 horizon .. 1 nadir
        // a dark band under the horizon, then a lighter, mottled ground
        value = 70 + 85 * std::pow(t, 0.7) - 45 * std::exp(-(column - kHorizon) / 10.0);
        value += 44 * (fractalNoise(u, v, 8, 4, 79u) - 0.5) * (0.3 + t);
        // the bright rim of the horizon fading into the ground
        value += 70 * std::exp(-(column - kHorizon) / 2.5);
      }
      map[row * kMapSide + column] = toByte(value);
    }
  }
  return map;
}

std::vector<uint8_t> buildBackground() {
  // A dark room: a soft glow behind the object, faint clouds, a few stars above a
  // horizon, a perspective grid on the floor below it.
  std::vector<uint8_t> image(kBackgroundBytes);
  constexpr double kHorizon = 138;
  for (size_t y = 0; y < kBackgroundHeight; ++y) {
    for (size_t x = 0; x < kBackgroundWidth; ++x) {
      const double dx = (double(x) - 160) / 160;
      const double dy = (double(y) - 96) / 100;
      const double glow = 52 * std::exp(-(dx * dx * 2.2 + dy * dy * 3.0));
      double value;
      if (double(y) < kHorizon) {
        const double clouds = fractalNoise(double(x) / 320.0, double(y) / 200.0, 4, 5, 83u);
        value = 10 + 12 * (double(y) / kHorizon) + glow + 26 * smoothstep(0.5, 0.85, clouds);
        const uint32_t star = hash2(int32_t(x), int32_t(y), 89u);
        if ((star & 1023u) == 0) value = 70 + (star >> 26);
      } else {
        // the floor in perspective: distance grows toward the horizon
        const double distance = 30.0 / (double(y) - kHorizon + 1.5);
        const double lineAcross = triangleWave(dx * distance * 9);
        const double lineDeep = triangleWave(distance * 1.2);
        const double blur = 0.05 + 0.04 * distance;  // far lines fade instead of flickering
        const double grid = std::max(1 - smoothstep(0.0, blur * 1.5, lineDeep), 1 - smoothstep(0.0, blur, lineAcross));
        value = 6 + 0.4 * glow + 75 * grid * (1 - smoothstep(4.0, 12.0, distance)) / (1 + 0.25 * distance);
        value += 40 * std::exp(-(double(y) - kHorizon) / 2.5);  // the horizon line
      }
      image[y * kBackgroundWidth + x] = toByte(std::min(value, 120.0));
    }
  }
  return image;
}

Images buildImages() {
  Images images;
  images.background = buildBackground();
  images.reflection = buildReflectionMap();
  images.bump = buildBumpMap();
  images.texture = buildTexture();
  images.palette = buildTexturePalette();
  return images;
}

}  // namespace assetkit
