// The six 64 KB buffers, allocated once by initialise and never released.
#pragma once
#include "display/types.h"

extern FrameBuffer drawBuffer;
extern FrameBuffer backgroundBuffer;
extern ByteMap bumpMap;
extern ByteMap envMap;
extern uint8_t* binBuffer;  // the rows of the depth bins
extern ByteMap textureMap;
