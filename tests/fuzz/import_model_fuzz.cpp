// The importer's model path: any bytes, as a file of one of the formats it is most
// often given (the first byte picks the name's extension), with a second file beside it
// that the model may name as part.bin (after "#file#": an MTL, a glTF buffer, a texture),
// read by the model reader in its child and turned into the four mesh files, or refused
// with a sentence that names the file. A crash or a hang inside the system's reader is
// such a refusal, not a finding.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "import/mesh_import.h"
#include "make_assets/asset_format.h"

// The reader's child has limits of its own (below); libFuzzer's check of single allocations
// would otherwise see a reader's large one inside that child and write it out as a finding
// from there. Put first, so that one given on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char noMallocLimit[] = "-malloc_limit_mb=1048576";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (args.empty() ? 0 : 1), noMallocLimit);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExtensions[] = {"obj", "stl", "ply", "gltf", "glb", "off", "dae", "3ds", "fbx"};
  if (size == 0) return 0;
  const std::string name = std::string("model.") + kExtensions[data[0] % 9];
  const std::vector<std::string_view> files = fuzz::splitFiles(data + 1, size - 1, 2);
  fuzz::writeFile(name, files[0]);
  fuzz::writeFile("part.bin", files[1]);
  const std::string path = fuzz::scratchDirectory() + "/" + name;
  assetkit::Mesh mesh;
  lumivo_import::MeshReport report;
  std::string error;
  lumivo_import::MeshOptions options;
  options.reader.seconds = 5;  // well inside the fuzzer's own limit on one input
  options.reader.memoryMb = 1024;
  if (!lumivo_import::importMesh(path, options, mesh, report, error)) {
    fuzz::check(!error.empty(), "a refused model says why");
    return 0;
  }
  fuzz::check(!mesh.faces.empty(), "an imported mesh has faces");
  fuzz::check(mesh.positions.size() < 980 && mesh.faces.size() < 1620, "the mesh fits the loader's limits");
  for (const auto& face : mesh.faces)
    for (const auto index : face) fuzz::check(index < mesh.positions.size(), "every face names a vertex of the mesh");
  return 0;
}
