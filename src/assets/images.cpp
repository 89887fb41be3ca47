// The four raw images, each read in one piece into offset 0 of its 64 KB buffer,
// and the 32-colour texture palette.
#include "assets/images.h"

#include <cstdio>

#include "assets/open_failure.h"
#include "platform/fatal.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t kLargestRead = 65535;  // the most one read of the file service accepts
constexpr uint8_t kHighestTexel = 31;

void loadRaw(const char* name, const char* failure, uint8_t* destination, uint16_t count, bool wholeMap) {
  const int handle = dosOpen(name);
  if (handle < 0) reportOpenFailure(name, failure);
  dosRead(handle, destination, count);
  // A 256 x 256 map is one byte longer than a single read; a second read takes
  // its last byte where the file has it, so no map cell depends on old memory.
  if (wholeMap) dosRead(handle, destination + kLargestRead, 1);
  dosClose(handle);
}

}  // namespace

void loadBackground(FrameBuffer backgroundBuffer) {
  loadRaw("zolte.raw", "   *** can't open 'zolte.raw'", backgroundBuffer, kScreenBytes, false);
}

void loadReflectionImage(ByteMap envMap) {
  loadRaw("refmap.raw", "   *** can't open 'refmap.raw'", envMap, kLargestRead, true);
}

void loadBumpMap(ByteMap bumpMap) { loadRaw("bumpmap.raw", "   *** can't open 'bumpmap.raw'", bumpMap, kLargestRead, true); }

void loadTexture(ByteMap textureMap, Rgb (&palette)[kTextureColours]) {
  loadRaw("texture.raw", "   *** can't open 'texture.raw'", textureMap, kLargestRead, true);
  for (uint32_t offset = 0; offset < kBlockSize; ++offset)
    if (textureMap[offset] > kHighestTexel) textureMap[offset] = kHighestTexel;

  FILE* file = openDataFile("texture.pal", "rb");
  if (!file) reportOpenFailure("texture.pal", "   *** can't open 'texture.pal'");
  (void)std::fread(palette, 3, kTextureColours, file);
  std::fclose(file);
}
