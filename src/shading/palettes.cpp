// The Metal grey ramp and the PhongPlastic palette.
#include "shading/palettes.h"

#include <numbers>

#include "shading/lighting_model.h"


namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
constexpr float kRed = 0.86f;
constexpr float kGreen = 0.23f;
constexpr float kBlue = 0.59f;
constexpr float kIntensity = 0.83f;
constexpr double kDacScale = 63;

uint8_t litComponent(float component, float theta) {
  return static_cast<uint8_t>(double{lightingModel(component, 1, kIntensity, 0, theta)} * kDacScale);
}

}  // namespace

void buildGreyRamp(Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    const auto grey = static_cast<uint8_t>(i >> 2);
    palette.entry[i] = {grey, grey, grey};
  }
}

void buildPhongPlasticPalette(Palette& palette) {
  palette.entry[0] = {0, 0, 0};
  for (int e = 1; e < 256; ++e) {
    // Entry 255 faces the viewer (theta 0); the index grows with brightness.
    const float theta = static_cast<float>((double(255 - e) / 255) * kHalfPi);
    palette.entry[e] = {litComponent(kRed, theta), litComponent(kGreen, theta), litComponent(kBlue, theta)};
  }
}
