// The importer's image path: any bytes as an image (PNG, JPEG or whatever the decoder
// takes), decoded or refused with a sentence that names it, then made into the demo's
// images: resized, grey levels, the 32-colour texture and its palette, the reflection.
#include <vector>

#include "fuzz_support.h"
#include "import/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  lumivo_import::RgbImage image;
  std::string error;
  if (!lumivo_import::loadImage("fuzzed.png", bytes, image, error)) {
    fuzz::check(error.find("fuzzed.png") != std::string::npos, "a refused image is named");
    return 0;
  }
  fuzz::check(image.width > 0 && image.height > 0 &&
                  image.rgb.size() == size_t(image.width) * size_t(image.height) * 3,
              "a decoded image has its pixels");
  const lumivo_import::RgbImage square = lumivo_import::resized(image, 256, 256);
  fuzz::check(lumivo_import::greyLevels(square).size() == 65536, "one grey level a pixel");
  std::vector<uint8_t> texture, palette;
  lumivo_import::quantiseTexture(square, texture, palette);
  fuzz::check(texture.size() == 65536 && palette.size() == 96, "a texture and its 32 colours");
  for (uint8_t texel : texture) fuzz::check(texel < 32, "every texel is one of 32");
  for (uint8_t component : palette) fuzz::check(component <= 63, "the palette is on the 6-bit scale");
  fuzz::check(lumivo_import::reflectionFromPicture(square).size() == 65536, "a whole reflection map");
  return 0;
}
