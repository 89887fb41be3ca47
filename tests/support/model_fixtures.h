// Tiny model files made by the tests: one small closed mesh written in each format the
// importer is checked with, and PNG images in memory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A mesh in the axes of OBJ and glTF (y up, front toward +z), faces counter-clockwise
// seen from outside.
struct FixtureModel {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> texCoords;  // v grows upward, as in OBJ
  std::vector<std::array<uint16_t, 3>> triangles;
};

// A sphere of radius 1 in `rings` bands of `segments` faces around, with a seam of
// texture coordinates: (rings - 1) x (segments + 1) + 2 x segments vertices.
FixtureModel sphereModel(int rings, int segments);

std::vector<uint8_t> pngBytes(int width, int height, const std::vector<uint8_t>& rgb);

// OBJ with v, vt and vn records; with `material`, a usemtl line naming it.
std::string objText(const FixtureModel& model, const std::string& materialLibrary = "",
                    const std::string& material = "");
// Where a glTF node puts the mesh: scaled (a negative factor mirrors it), then moved.
struct NodePlacement {
  std::array<float, 3> translation{0, 0, 0};
  std::array<float, 3> scale{1, 1, 1};
};

// glTF 2 with the buffer as a data URI; the mesh placed once by each node.
std::string gltfText(const FixtureModel& model, const std::vector<NodePlacement>& nodes = {NodePlacement{}});
// Binary glTF 2; with `png`, that image embedded as its base-colour texture.
std::vector<uint8_t> glbBytes(const FixtureModel& model, const std::vector<uint8_t>& png = {});
// ASCII PLY with normals and texture coordinates.
std::string plyText(const FixtureModel& model);
// Binary STL: one normal a face, nothing else.
std::vector<uint8_t> stlBytes(const FixtureModel& model);
