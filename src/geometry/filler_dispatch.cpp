#include "geometry/filler_dispatch.h"

#include "display/buffers.h"
#include "raster/fillers.h"

void drawEnvFace(const Face& face) {
  fillEnvTriangle(*face.v[0], *face.v[1], *face.v[2], envMap, drawBuffer);
}

void drawBumpEnvFace(const Face& face) {
  fillBumpEnvTriangle(*face.v[0], *face.v[1], *face.v[2], envMap, bumpMap, drawBuffer);
}

void drawTexturedFace(const Face& face) {
  fillTexturedTriangle(*face.v[0], *face.v[1], *face.v[2], envMap, textureMap, drawBuffer);
}

void drawBumpTexturedFace(const Face& face) {
  fillBumpTexturedTriangle(*face.v[0], *face.v[1], *face.v[2], envMap, textureMap, bumpMap, drawBuffer);
}

// PhongPlastic and Metal share the environment fillers; they differ only in envMap and the palette.
FaceFiller faceFillers[3][2] = {
    /* PhongPlastic */ {drawEnvFace, drawBumpEnvFace},
    /* Metal        */ {drawEnvFace, drawBumpEnvFace},
    /* PhongTexture */ {drawTexturedFace, drawBumpTexturedFace},
};
