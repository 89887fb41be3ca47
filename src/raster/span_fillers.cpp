// The two fillers without bump mapping.
#include "raster/fillers.h"
#include "raster/shade_index.h"
#include "raster/face_walk.h"
#include "raster/triangle_walk.h"

using namespace raster;

namespace {

// Per pixel: two byte picks, one envMap read, one write, two additions.
struct EnvPixels {
  const uint8_t* envMap;
  Steps step;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    const uint8_t* const env = envMap;
    const uint32_t euStep = widen(step.eu), evStep = widen(step.ev);
    uint32_t eu = a.eu, ev = a.ev;
    for (uint8_t* const end = out + count; out != end; ++out) {
      *out = env[mapOffset(eu, ev)];
      eu += euStep;
      ev += evStep;
    }
    a.eu = uint16_t(eu), a.ev = uint16_t(ev);
  }
};

// The texel at (tu, tv) and the light level at (eu, ev), combined through ShadeTable.
struct TexturedPixels {
  const uint8_t* envMap;
  const uint8_t* textureMap;
  Steps step;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    const uint8_t* const env = envMap;
    const uint8_t* const texture = textureMap;
    const uint8_t* const shades = state::tables.ShadeTable;
    const uint32_t tuStep = widen(step.tu), tvStep = widen(step.tv), euStep = widen(step.eu), evStep = widen(step.ev);
    uint32_t tu = a.tu, tv = a.tv, eu = a.eu, ev = a.ev;
    for (uint8_t* const end = out + count; out != end; ++out) {
      *out = shades[shadeIndex(texture[mapOffset(tu, tv)], env[mapOffset(eu, ev)])];
      tu += tuStep;
      tv += tvStep;
      eu += euStep;
      ev += evStep;
    }
    a.tu = uint16_t(tu), a.tv = uint16_t(tv), a.eu = uint16_t(eu), a.ev = uint16_t(ev);
  }
};

}  // namespace

void fillEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                     const uint8_t* envMap, uint8_t* target) {
  TriangleSetup t;
  if (!setUpTriangle<kEnvCoords>(v1, v2, v3, t)) return;
  walkScanlines<kEnvCoords>(t.rowOffset, target, EnvPixels{envMap, t.stepX});
}

void fillTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                          const uint8_t* envMap, const uint8_t* textureMap, uint8_t* target) {
  TriangleSetup t;
  if (!setUpTriangle<kAllCoords>(v1, v2, v3, t)) return;
  walkScanlines<kAllCoords>(t.rowOffset, target, TexturedPixels{envMap, textureMap, t.stepX});
}

void fillEnvFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap, uint8_t* target) {
  fillFaceRun<kEnvCoords, FaceSetup::Env, SmallFaceFiller::Env>(
      faces, order, count, SmallFaceMaps{envMap, nullptr, nullptr, nullptr, target}, [envMap](const FaceRecords& r, int j) { return EnvPixels{envMap, pixelSteps(r, j)}; },
      [&](const Face& f) { fillEnvTriangle(*f.v[0], *f.v[1], *f.v[2], envMap, target); });
}

void fillTexturedFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                       const uint8_t* textureMap, uint8_t* target) {
  fillFaceRun<kAllCoords, FaceSetup::Textured, SmallFaceFiller::Textured>(
      faces, order, count, SmallFaceMaps{envMap, textureMap, nullptr, state::tables.ShadeTable, target},
      [=](const FaceRecords& r, int j) { return TexturedPixels{envMap, textureMap, pixelSteps(r, j)}; },
      [&](const Face& f) { fillTexturedTriangle(*f.v[0], *f.v[1], *f.v[2], envMap, textureMap, target); });
}
