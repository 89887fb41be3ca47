#include "shading/background_remap.h"

namespace {

constexpr int kBackgroundTexel = 30;

}  // namespace

void remapTexturedBackground(FrameBuffer backgroundBuffer, const uint8_t (&shadeTable)[kShadeTableSize]) {
  // Two neighbouring grey values share one shade of texture colour 30.
  const uint8_t* shades = shadeTable + kBackgroundTexel * kShadeLevels;
  for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
    backgroundBuffer[offset] = shades[backgroundBuffer[offset] >> 1];
}
