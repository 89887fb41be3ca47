#include "host/xray/xray_files.h"

#include <fstream>

#include "host/xray/canvas_png.h"
#include "host/xray/stage_recorder.h"
#include "host/xray/xray_views.h"
#include "machine/backend/screen_image.h"
#include "shell/demo_state.h"

namespace host {

bool writeXrayFiles(const std::string& name, const FrameXray& x, const View& view, std::string& error) {
  {
    std::ofstream out(name + ".json", std::ios::binary | std::ios::trunc);
    out << xrayJson(x, view);
    if (!out.flush()) {
      error = "cannot write '" + name + ".json'";
      return false;
    }
  }
  machine::IndexedImage bins;
  bins.width = kScreenWidth, bins.height = kScreenHeight;
  bins.pixels = x.binsMap;
  for (int i = 0; i < 256; ++i) binColour(i, bins.palette[i]);
  bins.pixelsPerUnitX = 6, bins.pixelsPerUnitY = 5;  // pixels 5 wide for 6 high, as the shots have them
  return machine::writeIndexedPng(name + "-bins.png", bins, error);
}

bool writeXrayOfLastFrame(const std::string& name, std::string& error) {
  FrameXray x = gatherFrameXray(state::demo.view, state::demo.rects);
  x.stages = stageTiming().history;
  if (!writeXrayFiles(name, x, state::demo.view, error)) return false;
  for (XrayView view : kXrayViews)
    if (!writeCanvasPng(name + "-" + xrayViewName(view) + ".png", renderXrayView(view, x, state::demo.view), error))
      return false;
  return true;
}

}  // namespace host
