// The six 64 KB buffers, allocated once by initialise and never released.
#pragma once
#include "platform/types.h"

struct Buffers {
  FrameBuffer drawBuffer = nullptr;
  FrameBuffer backgroundBuffer = nullptr;
  ByteMap bumpMap = nullptr;
  ByteMap envMap = nullptr;
  uint8_t* binBuffer = nullptr;  // the rows of the depth bins
  ByteMap textureMap = nullptr;

  void reset() { *this = Buffers{}; }
};

namespace state {
extern Buffers buffers;
}
