// The default object: a face mask, as a relief over an oval outline with two eye
// holes, drawn from both sides. Modelled with +z up and the face looking toward -y,
// so that at the demo's start rotation (angleX about 128) it faces the viewer upright.
#pragma once
#include <string>
#include <vector>

#include "asset_format.h"

namespace assetkit {

struct MaskMesh {
  Mesh mesh;
  // The front (outer) surface is vertices [0, frontVertices) and faces [0, frontFaces);
  // the back (inner) surface repeats its vertices with reversed normals and its faces
  // with reversed order, in the same sequence.
  size_t frontVertices = 0;
  size_t frontFaces = 0;
};

MaskMesh buildMaskMesh();

// The shape in normalised face coordinates (x across, z up, both -1..1), which the
// texture and the bump map follow (texture row = (1 - z) / 2 x 255, column = (1 + x) / 2 x 255).
double maskOutlineRadius(double x, double z);  // 1 on the outline, 0 at the centre
constexpr double kMaskEyeCentreX = 0.37;       // the eyes at (+-kMaskEyeCentreX, kMaskEyeCentreZ)
constexpr double kMaskEyeCentreZ = 0.07;

// Sentences for every broken limit of the format and every face that does not face
// its side (front faces counter-clockwise to the viewer at angleX 128, back faces clockwise).
std::vector<std::string> maskProblems(const MaskMesh& mask);

}  // namespace assetkit
