// The importer's model path: any bytes, as a file of one of the formats it is most
// often given (the first byte picks the name's extension), read by the model reader
// and turned into the four mesh files, or refused with a sentence that names the file.
#include <string>

#include "fuzz_support.h"
#include "make_assets/asset_format.h"
#include "import/mesh_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExtensions[] = {"obj", "stl", "ply", "gltf", "glb", "off", "dae", "3ds"};
  if (size == 0) return 0;
  const std::string name = std::string("model.") + kExtensions[data[0] % 8];
  fuzz::writeFile(name, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string path = fuzz::scratchDirectory() + "/" + name;
  assetkit::Mesh mesh;
  lumivo_import::MeshReport report;
  std::string error;
  if (!lumivo_import::importMesh(path, {}, mesh, report, error)) {
    fuzz::check(!error.empty(), "a refused model says why");
    return 0;
  }
  fuzz::check(!mesh.faces.empty(), "an imported mesh has faces");
  fuzz::check(mesh.positions.size() < 980 && mesh.faces.size() < 1620, "the mesh fits the loader's limits");
  for (const auto& face : mesh.faces)
    for (const auto index : face) fuzz::check(index < mesh.positions.size(), "every face names a vertex of the mesh");
  return 0;
}
