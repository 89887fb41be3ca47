// An indexed image as a sixel picture: the image's palette becomes the sixel colour
// registers and its indices the registers drawn, so nothing is quantised or dithered.
#pragma once
#include <string>

#include "machine/backend/screen_image.h"

namespace machine::terminal {

// The whole DCS string, from Esc P to the string terminator; empty if the encoder failed.
std::string encodeSixel(const IndexedImage& image);

}  // namespace machine::terminal
