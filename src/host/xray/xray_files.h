// The X-ray of the frame last drawn as files, for scripts and tests: NAME.json (every
// face, the rectangles), NAME-bins.png (each pixel's bin as its palette index).
#pragma once
#include <string>

#include "host/xray/frame_xray.h"
#include "host/xray/xray_json.h"

namespace host {

// Writes NAME.json and NAME-bins.png; on failure returns false and says why.
bool writeXrayFiles(const std::string& name, const FrameXray& x, const View& view, std::string& error);

// The script's `xray NAME`: the X-ray of the frame last drawn, as files.
bool writeXrayOfLastFrame(const std::string& name, std::string& error);

}  // namespace host
