#include "support/demo_fixture.h"

#include <cstring>

#include "assets/mesh.h"
#include "machine/pc/host_setup.h"
#include "platform/buffers.h"
#include "raster/fillers.h"
#include "shading/maps.h"
#include "shading/tables.h"
#include "shell/demo_state.h"
#include "shell/style_switch.h"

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

void startDemoOnDefaultAssets() {
  attachTestBuffers();
  machine::reset();
  machine::setDataDirectory(defaultAssetDir());
  loadMesh(state::object);
  buildSphereTable(state::tables.SphereTable);
  state::demo.setStartValues();
  selectPhongPlastic();
}

FillMaps demoFillMaps() {
  const Buffers& b = state::buffers;
  return {b.envMap, b.textureMap, b.bumpMap, state::tables.ShadeTable, b.drawBuffer};
}
