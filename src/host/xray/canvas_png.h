// A canvas written to a file, as an RGB PNG (libpng: not in the page's build, which
// hands its views to the page as pixels).
#pragma once
#include <string>

#include "host/xray/canvas.h"

namespace host {

// Writes the canvas as an RGB PNG; on failure returns false and says why.
bool writeCanvasPng(const std::string& path, const Canvas& canvas, std::string& error);

}  // namespace host
