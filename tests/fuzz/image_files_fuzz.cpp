// The four raw images and the texture palette as the loaders read them into their 64 KB
// blocks (each exactly that large, so that a read past one is caught), then the shading
// built from them: the lit colour list, its median cut and the textured background.
#include <cstring>
#include <memory>

#include "assets/images.h"
#include "fuzz_support.h"
#include "machine/pc/host_setup.h"
#include "platform/buffers.h"
#include "shading/background_remap.h"
#include "shading/shade_table.h"
#include "shading/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool attached = (fuzz::attachMachine(), true);
  (void)attached;
  static const std::unique_ptr<uint8_t[]> blocks[4] = {
      std::make_unique<uint8_t[]>(kBlockSize), std::make_unique<uint8_t[]>(kBlockSize),
      std::make_unique<uint8_t[]>(kBlockSize), std::make_unique<uint8_t[]>(kBlockSize)};
  static const char* const kNames[] = {"texture.raw", "texture.pal", "bumpmap.raw", "zolte.raw", "refmap.raw"};
  const auto files = fuzz::splitFiles(data, size, 5);
  for (size_t i = 0; i < 5; ++i) fuzz::writeFile(kNames[i], files[i]);
  machine::reset();
  Buffers& b = state::buffers;
  b.textureMap = blocks[0].get();
  b.bumpMap = blocks[1].get();
  b.backgroundBuffer = blocks[2].get();
  b.envMap = blocks[3].get();
  try {
    loadTexture(b.textureMap, state::tables.texturePalette);
    loadBumpMap(b.bumpMap);
    loadBackground(b.backgroundBuffer);
    loadReflectionImage(b.envMap);
  } catch (const fuzz::ProgramEnded& ended) {
    fuzz::closeStreamsLeftOpen();
    fuzz::check(ended.status == 1, "a file the loaders refuse ends the start with status 1");
    return 0;
  }
  for (uint32_t i = 0; i < kBlockSize; ++i) fuzz::check(b.textureMap[i] < kTextureColours, "every texel is one of 32");
  // The shading depends on the palette alone: built again only for a palette not seen last.
  static Rgb lastPalette[kTextureColours];
  static bool built = false;
  if (!built || std::memcmp(lastPalette, state::tables.texturePalette, sizeof lastPalette) != 0) {
    buildColourList(state::tables, state::scratchArea.colourList);
    buildTexturePalette(state::tables, state::scratchArea.colourList);
    fuzz::check(state::tables.shadePaletteCount >= 0 && state::tables.shadePaletteCount <= 256,
                "the median cut gives at most 256 colours");
    for (uint8_t entry : state::tables.ShadeTable)
      fuzz::check(state::tables.shadePaletteCount == 0 || entry < state::tables.shadePaletteCount,
                  "every shade is a colour of the palette");
    std::memcpy(lastPalette, state::tables.texturePalette, sizeof lastPalette);
    built = true;
  }
  remapTexturedBackground(b.backgroundBuffer, state::tables.ShadeTable);
  return 0;
}
