#include "shell/initialise.h"

#include "assets/images.h"
#include "assets/mesh.h"
#include "frame/palette.h"
#include "geometry/bins.h"
#include "platform/buffers.h"
#include "platform/fatal.h"
#include "platform/pc.h"
#include "shading/maps.h"
#include "shading/shade_table.h"
#include "shell/demo_state.h"

namespace {

void progressDot() { printChar('.'); }

uint8_t* allocateOrFail(const char* failure) {
  uint8_t* block = allocateBlock();
  if (!block) reportInitFailure(failure);
  return block;
}

}  // namespace

void initialise() {
  Buffers& b = state::buffers;
  progressDot();
  b.drawBuffer = allocateOrFail("   *** out of memory #1");
  b.backgroundBuffer = allocateOrFail("   *** out of memory #2");
  b.bumpMap = allocateOrFail("   *** out of memory #3");
  b.envMap = allocateOrFail("   *** out of memory #4");
  b.binBuffer = allocateOrFail("   *** out of memory #5");
  b.textureMap = allocateOrFail("   *** out of memory #6");
  progressDot();
  loadTexture(b.textureMap, state::tables.texturePalette);
  progressDot();
  buildColourList(state::tables, state::scratchArea.colourList);
  progressDot();
  buildTexturePalette(state::tables, state::scratchArea.colourList);
  progressDot();
  buildSphereTable(state::tables.SphereTable);
  state::bins.clear();
  progressDot();
  loadBumpMap(b.bumpMap);
  progressDot();
  loadMesh(state::object);
  progressDot();
  enterGraphics(*state::demo.currentPalette, b.drawBuffer);
}
