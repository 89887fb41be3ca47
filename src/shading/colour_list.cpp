// The 4096 lit texture colours, texture colour t at
// level n in entry t * 128 + n. They live in the scratch area that the mesh reuses.
#include <numbers>

#include "assets/images.h"
#include "shading/lighting_model.h"
#include "shading/shade_table.h"


namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
constexpr float kIntensity = 0.83f;
constexpr uint8_t kLargestComponent = 63;

uint8_t litComponent(uint8_t component, float theta) {
  const float material = static_cast<float>(double(component) / 63);
  return static_cast<uint8_t>(double{lightingModel(material, 1, kIntensity, 0, theta)} * 63);
}

uint8_t dacComponent(uint8_t value) { return value > kLargestComponent ? kLargestComponent : value; }

}  // namespace

void buildColourList(ShadingTables& tables, ColourList& colourList) {
  tables.colourListCount = 0;
  for (int t = 0; t < kTextureColours; ++t) {
    const Rgb colour = tables.texturePalette[t];
    const uint8_t red = dacComponent(colour.red);
    const uint8_t green = dacComponent(colour.green);
    const uint8_t blue = dacComponent(colour.blue);
    for (int n = 0; n < kShadeLevels; ++n) {
      // Level 127 faces the viewer (theta 0), level 0 gets (127/128) x (pi/2).
      const float theta = static_cast<float>((double(127 - n) / 128) * kHalfPi);
      colourList[tables.colourListCount] = {litComponent(red, theta), litComponent(green, theta),
                                            litComponent(blue, theta)};
      ++tables.colourListCount;
    }
  }
}
