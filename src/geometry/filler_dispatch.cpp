#include "geometry/filler_dispatch.h"

// PhongPlastic and Metal share the environment fillers; they differ only in envMap and the palette.
FaceRunFiller state::faceRunFillers[3][2] = {
    /* PhongPlastic */ {fillEnvFaces, fillBumpEnvFaces},
    /* Metal        */ {fillEnvFaces, fillBumpEnvFaces},
    /* PhongTexture */ {fillTexturedFaces, fillBumpTexturedFaces},
};
