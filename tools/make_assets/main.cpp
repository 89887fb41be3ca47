// make_assets OUTDIR: writes the default asset set (the nine files the demo reads)
// into OUTDIR, after checking every limit of the format.
#include <cstdio>
#include <string>
#include <vector>

#include "asset_format.h"
#include "asset_images.h"
#include "mask_mesh.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets OUTDIR\n");
    return 2;
  }
  const std::string directory = argv[1];
  const assetkit::MaskMesh mask = assetkit::buildMaskMesh();
  assetkit::AssetSet set{mask.mesh, assetkit::buildImages()};
  std::vector<std::string> problems = assetkit::maskProblems(mask);
  for (const std::string& problem : assetkit::imageProblems(set.images)) problems.push_back(problem);
  if (!problems.empty()) {
    for (const std::string& problem : problems) std::fprintf(stderr, "make_assets: %s\n", problem.c_str());
    std::fprintf(stderr, "make_assets: the generated asset set breaks the limits above; nothing written\n");
    return 1;
  }
  std::string error;
  if (!assetkit::writeFiles(directory, assetkit::encodeAssetSet(set), error)) {
    std::fprintf(stderr, "make_assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
