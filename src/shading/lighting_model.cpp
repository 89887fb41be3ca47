// The arithmetic is double; every static_cast<float> is a deliberate rounding
// to a 32-bit float, and the tables built from this
// function depend on each of them to the last bit.
#include "shading/lighting_model.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDiffuseWeight = 0.9;
constexpr double kSpecularWeight = 0.7;
constexpr double kAmbientWeight = 0.2;
constexpr double kHighlightLimit = std::numbers::pi / 4;
constexpr double kShininess = 150;

}  // namespace

float lightingModel(float component, float specular, float intensity, float ambient, float theta) {
  const double angle = theta;
  float diffuse = static_cast<float>(std::cos(angle) * (double{component} * kDiffuseWeight));
  // The float theta is compared with the double pi/4: pi/4 rounded to float is
  // above it and gets no highlight.
  if (angle < kHighlightLimit) {
    const double highlight = std::pow(std::cos(2 * angle), kShininess);
    diffuse = static_cast<float>(highlight * (double{specular} * kSpecularWeight) + double{diffuse});
  }
  const float lit = static_cast<float>(double{intensity} * double{diffuse});
  // The ambient term is not scaled by the intensity.
  const float result = static_cast<float>((double{ambient} * kAmbientWeight) * double{component} + double{lit});
  if (result > 1) return 1;
  if (result < 0) return 0;
  return result;
}
