// The nine files of an asset set as the demo reads them,
// the limits a set must keep, and the writer. Shared by make_assets and lumivo-import.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/object.h"
#include "platform/types.h"

namespace assetkit {

// The most the demo's loader takes: each count must stay below its limit.
constexpr size_t kMaxVertices = kVertexLimit - 1;
constexpr size_t kMaxFaces = kFaceLimit - 1;
constexpr int kNormalLength = 256;
constexpr int kNormalTolerance = 1;  // rounded components give lengths 255..257
// No vertex farther than this from the origin: at viewDistance 200 it stays on the
// screen at every rotation, and every face stays in depth bins 0..79.
constexpr int kMaxRadius = 13500;
constexpr int kMapSide = 256;
constexpr size_t kMapBytes = 65536;
constexpr size_t kBackgroundWidth = 320;
constexpr size_t kBackgroundHeight = 200;
constexpr size_t kBackgroundBytes = kBackgroundWidth * kBackgroundHeight;
constexpr int kTextureColours = 32;
constexpr size_t kPaletteBytes = 3 * kTextureColours;
constexpr int kMaxDacValue = 63;

using Triangle = std::array<uint16_t, 3>;

struct Mesh {
  std::vector<ModelVertex> positions;
  std::vector<TexCoord> texCoords;
  std::vector<ModelNormal> normals;
  std::vector<Triangle> faces;
};

struct Images {
  std::vector<uint8_t> background;  // zolte.raw, 320 x 200
  std::vector<uint8_t> reflection;  // refmap.raw, 256 x 256
  std::vector<uint8_t> bump;        // bumpmap.raw, 256 x 256
  std::vector<uint8_t> texture;     // texture.raw, 256 x 256, texels 0..31
  std::vector<uint8_t> palette;     // texture.pal, 32 x (r, g, b), 0..63
};

struct AssetSet {
  Mesh mesh;
  Images images;
};

struct NamedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every broken limit, one sentence each naming the file and the limit; empty when the mesh is fit.
std::vector<std::string> meshProblems(const Mesh& mesh);
std::vector<std::string> imageProblems(const Images& images);

// Distance of a position from the origin, and the length of a normal.
double radiusOf(const ModelVertex& p);
double lengthOf(const ModelNormal& n);

// Screen orientation of a triangle as the demo's back-face test sees it
// when the object faces the viewer (angleX 128, angleY 0, no perspective): screen
// column = model x, screen row = -model z. Positive: counter-clockwise, a front face.
int64_t facingOrientation(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c);

// The nine files in the order the demo reads them.
std::vector<NamedFile> encodeAssetSet(const AssetSet& set);
std::vector<NamedFile> encodeMesh(const Mesh& mesh);

// Writes each file into `directory` (which must exist): all of them to temporary files
// beside their names first, then each renamed into place, so that a failure leaves the
// directory as it was and a symbolic link at a name is replaced, never followed. On
// failure returns false and sets `error` to a sentence naming the file. `written`
// receives the path of each file written.
bool writeFiles(const std::string& directory, const std::vector<NamedFile>& files, std::string& error,
                std::vector<std::string>* written = nullptr);

}  // namespace assetkit
