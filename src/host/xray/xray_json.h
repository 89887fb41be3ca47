// The X-ray of a frame as the JSON text scripts and the page read (every face, the
// counts, the rectangles), and the colours the bins are shown in.
#pragma once
#include <cstdint>
#include <string>

#include "host/xray/frame_xray.h"

namespace host {

std::string xrayJson(const FrameXray& x, const View& view);

// The colour of bin b (0..79, near to far) in the views and the bins PNG; kNoBin is dark grey.
void binColour(int bin, uint8_t rgb[3]);

}  // namespace host
