#include "shell/initialise.h"

#include "assets/images.h"
#include "assets/mesh.h"
#include "display/buffers.h"
#include "display/palette.h"
#include "display/platform.h"
#include "shading/maps.h"
#include "shading/shade_table.h"

namespace {

// A failed start must not look like success to a calling script.
constexpr int kFailureStatus = 1;

void progressDot() { printChar('.'); }

uint8_t* allocateOrFail(const char* failure) {
  uint8_t* block = allocateBlock();
  if (!block) reportInitFailure(failure);
  return block;
}

}  // namespace

void reportInitFailure(const char* message) {
  consolePrintf("\n%s", message);
  consolePrintf("\ninitialization failed. press a key to quit...");
  readKey();
  exitProgram(kFailureStatus);
}

void initialise() {
  progressDot();
  drawBuffer = allocateOrFail("   *** out of memory #1");
  backgroundBuffer = allocateOrFail("   *** out of memory #2");
  bumpMap = allocateOrFail("   *** out of memory #3");
  envMap = allocateOrFail("   *** out of memory #4");
  binBuffer = allocateOrFail("   *** out of memory #5");
  textureMap = allocateOrFail("   *** out of memory #6");
  progressDot();
  loadTexture();
  progressDot();
  buildColourList();
  progressDot();
  buildTexturePalette();
  progressDot();
  buildSphereTable();
  progressDot();
  loadBumpMap();
  progressDot();
  loadMesh();
  progressDot();
  enterGraphics();
}
