// An indexed image in the kitty graphics protocol: a PNG, in base64, sent in chunks of
// 4096 bytes, placed at the cursor. Each picture takes the same image and placement
// numbers, so that it replaces the last one instead of piling up.
#pragma once
#include <cstdint>
#include <string>

#include "machine/backend/screen_image.h"

namespace machine::terminal {

constexpr uint32_t kKittyImageId = 1;
constexpr size_t kKittyChunk = 4096;

// The commands that transmit and show the image; empty if the PNG could not be made.
std::string encodeKitty(const IndexedImage& image, uint32_t imageId = kKittyImageId);

// The command that deletes every image this program placed.
std::string kittyDeleteAll();

std::string base64(const std::string& bytes);

}  // namespace machine::terminal
