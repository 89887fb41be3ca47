// The lighting model's stated results.
#include "shading/lighting_model.h"

#include <gtest/gtest.h>

namespace {

TEST(LightingModel, FacingMaterialsAboveOneClampToExactlyOne) {
  EXPECT_EQ(lightingModel(0.86f, 1, 0.83f, 0, 0), 1.0f);
  EXPECT_EQ(lightingModel(0.59f, 1, 0.83f, 0, 0), 1.0f);
}

TEST(LightingModel, FacingGreenOfThePlasticGives47OnTheDacScale) {
  EXPECT_EQ(static_cast<int>(double{lightingModel(0.23f, 1, 0.83f, 0, 0)} * 63), 47);
}

TEST(LightingModel, WithoutIntensityOnlyTheUnscaledAmbientTermRemains) {
  EXPECT_EQ(lightingModel(0.5f, 0, 0, 1, 1.0f), 0.1f);
}

TEST(LightingModel, NegativeCosineBeyondHalfPiClampsToZero) { EXPECT_EQ(lightingModel(1, 0, 1, 0, 2.0f), 0.0f); }

TEST(LightingModel, PiOverFourAsAFloatGetsNoHighlight) {
  // pi/4 rounded to float lies above the double pi/4: the specular weight then
  // changes nothing, while just below pi/4 the highlight term exists (here too small
  // to show, so the comparison is made at a smaller angle).
  const float quarter = static_cast<float>(3.14159265358979323846 / 4);
  EXPECT_EQ(lightingModel(0.5f, 1, 1, 0, quarter), lightingModel(0.5f, 0, 1, 0, quarter));
  EXPECT_GT(lightingModel(0.5f, 1, 1, 0, 0.1f), lightingModel(0.5f, 0, 1, 0, 0.1f));
}

TEST(LightingModel, ResultStaysInZeroToOne) {
  for (float theta = 0; theta < 1.57f; theta += 0.01f) {
    const float value = lightingModel(1, 1, 0.83f, 0, theta);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
  }
}

}  // namespace
