#include "support/demo_fixture.h"

#include <cstring>

#include "display/buffers.h"

namespace {
alignas(64) uint8_t storage[6][kBlockSize];
}

void attachTestBuffers() {
  std::memset(storage, 0, sizeof storage);
  drawBuffer = storage[0];
  backgroundBuffer = storage[1];
  bumpMap = storage[2];
  envMap = storage[3];
  binBuffer = storage[4];
  textureMap = storage[5];
}

const char* defaultAssetDir() { return LUMIVO_ASSET_DIR; }
