// Turns PNG or JPEG images (anything stb_image reads) into the demo's raw images and
// the texture's 32-colour palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model_reader.h"

namespace lumivo_import {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // row by row from the top, three bytes a pixel
};

// Larger images are refused from their header, before they are decoded.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;  // 64 megapixels, as 8192 x 8192

// On failure returns false and sets `error` to a sentence naming the file.
bool loadImage(const std::string& path, RgbImage& image, std::string& error);
// The same for a PNG or JPEG held in memory (embedded in a model); `name` names it in messages.
bool loadImage(const std::string& name, const std::vector<unsigned char>& bytes, RgbImage& image,
               std::string& error);

// The model's own texture, embedded or a file it names.
bool loadModelTexture(const ModelTexture& texture, RgbImage& image, std::string& error);

RgbImage resized(const RgbImage& image, int width, int height);
std::vector<uint8_t> greyLevels(const RgbImage& image);  // one brightness 0..255 a pixel

// texture.raw and texture.pal from any image: the colours reduced to 32 by median cut
// (kept exactly when there are no more than 32 on the 6-bit DAC scale).
void quantiseTexture(const RgbImage& image, std::vector<uint8_t>& texture, std::vector<uint8_t>& palette);

// The reflection image, transposed so that the top of the picture is what faces up:
// the demo reads refmap.raw at row = the normal's horizontal component, column = its
// vertical one.
std::vector<uint8_t> reflectionFromPicture(const RgbImage& image);

}  // namespace lumivo_import
