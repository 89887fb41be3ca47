// The X-ray of the frame last drawn as files, for scripts and tests: NAME.json (every
// face, the rectangles), NAME-bins.png (each pixel's bin as its palette index).
#pragma once
#include <string>

#include "host/xray/frame_xray.h"

namespace host {

std::string xrayJson(const FrameXray& x, const View& view);

// Writes NAME.json and NAME-bins.png; on failure returns false and says why.
bool writeXrayFiles(const std::string& name, const FrameXray& x, const View& view, std::string& error);

// The script's `xray NAME`: the X-ray of the frame last drawn, as files.
bool writeXrayOfLastFrame(const std::string& name, std::string& error);

// The colour of bin b (0..79, near to far) in the views and the bins PNG; kNoBin is dark grey.
void binColour(int bin, uint8_t rgb[3]);

}  // namespace host
