#include "support/demo_fixture.h"

#include <cstring>

#include "platform/buffers.h"
#include "raster/fillers.h"
#include "shading/tables.h"

namespace {
alignas(64) uint8_t storage[6][kBlockSize];
}

void attachTestBuffers() {
  std::memset(storage, 0, sizeof storage);
  state::buffers.drawBuffer = storage[0];
  state::buffers.backgroundBuffer = storage[1];
  state::buffers.bumpMap = storage[2];
  state::buffers.envMap = storage[3];
  state::buffers.binBuffer = storage[4];
  state::buffers.textureMap = storage[5];
}

const char* defaultAssetDir() { return LUMIVO_ASSET_DIR; }

FillMaps demoFillMaps() {
  const Buffers& b = state::buffers;
  return {b.envMap, b.textureMap, b.bumpMap, state::tables.ShadeTable, b.drawBuffer};
}
