#include "raster/raster_state.h"

RasterState state::raster;
