// The run fillers of drawBins, one per renderStyle and bumpOn: drawBins hands the frame's
// whole run of faces to the entry of the view.
#pragma once
#include "raster/fillers.h"

namespace state {
// Indexed [renderStyle][bumpOn]. Writable so that a test can put a recorder in an entry.
extern FaceRunFiller faceRunFillers[3][2];
}  // namespace state
