#include "display/buffers.h"

FrameBuffer drawBuffer = nullptr;
FrameBuffer backgroundBuffer = nullptr;
ByteMap bumpMap = nullptr;
ByteMap envMap = nullptr;
uint8_t* binBuffer = nullptr;
ByteMap textureMap = nullptr;
