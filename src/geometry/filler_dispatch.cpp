#include "geometry/filler_dispatch.h"

#include "raster/fillers.h"

void drawEnvFace(const Face& face, const Buffers& buffers) {
  fillEnvTriangle(*face.v[0], *face.v[1], *face.v[2], buffers.envMap, buffers.drawBuffer);
}

void drawBumpEnvFace(const Face& face, const Buffers& buffers) {
  fillBumpEnvTriangle(*face.v[0], *face.v[1], *face.v[2], buffers.envMap, buffers.bumpMap, buffers.drawBuffer);
}

void drawTexturedFace(const Face& face, const Buffers& buffers) {
  fillTexturedTriangle(*face.v[0], *face.v[1], *face.v[2], buffers.envMap, buffers.textureMap, buffers.drawBuffer);
}

void drawBumpTexturedFace(const Face& face, const Buffers& buffers) {
  fillBumpTexturedTriangle(*face.v[0], *face.v[1], *face.v[2], buffers.envMap, buffers.textureMap, buffers.bumpMap,
                           buffers.drawBuffer);
}

// PhongPlastic and Metal share the environment fillers; they differ only in envMap and the palette.
FaceFiller state::faceFillers[3][2] = {
    /* PhongPlastic */ {drawEnvFace, drawBumpEnvFace},
    /* Metal        */ {drawEnvFace, drawBumpEnvFace},
    /* PhongTexture */ {drawTexturedFace, drawBumpTexturedFace},
};
