#include "host/xray/canvas_png.h"

#include "machine/backend/screen_image.h"

namespace host {

bool writeCanvasPng(const std::string& path, const Canvas& canvas, std::string& error) {
  return machine::writeRgbPng(path, canvas.width, canvas.height, canvas.rgb.data(), error);
}

}  // namespace host
