// The images of the default set, the file encoding, the limit checks, and the files
// the build wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "make_assets/asset_format.h"
#include "make_assets/asset_images.h"
#include "make_assets/mask_mesh.h"
#include "support/demo_fixture.h"

namespace {

using assetkit::Images;

const Images& images() {
  static const Images built = assetkit::buildImages();
  return built;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetImages, HaveTheSizesOfTheFiles) {
  EXPECT_EQ(images().background.size(), 64000u);
  EXPECT_EQ(images().reflection.size(), 65536u);
  EXPECT_EQ(images().bump.size(), 65536u);
  EXPECT_EQ(images().texture.size(), 65536u);
  EXPECT_EQ(images().palette.size(), 96u);
  for (const std::string& p : assetkit::imageProblems(images())) ADD_FAILURE() << p;
}

TEST(AssetImages, TexelsAreBelow32AndPaletteOnTheDacScale) {
  for (uint8_t t : images().texture) ASSERT_LT(t, 32);
  for (uint8_t c : images().palette) ASSERT_LE(c, 63);
  // many colours in use, not one flat paint
  std::set<uint8_t> used(images().texture.begin(), images().texture.end());
  EXPECT_GE(used.size(), 24u);
}

TEST(AssetImages, BackgroundIsMostlyDarkToMid) {
  size_t dark = 0;
  for (uint8_t p : images().background) {
    EXPECT_LE(p, 120);
    if (p < 80) ++dark;
  }
  EXPECT_GT(dark, 64000u * 8 / 10);
}

TEST(AssetImages, ReflectionImageHasBrightSkyAndDarkerGround) {
  // column < 120 is the sky (normals facing up), beyond it the ground
  double sky = 0, ground = 0;
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 256; ++column) {
      (column < 120 ? sky : ground) += images().reflection[row * 256 + column];
    }
  }
  EXPECT_GT(sky / (256 * 120), ground / (256 * 136) + 40);
  uint8_t brightest = 0;
  for (uint8_t p : images().reflection) brightest = std::max(brightest, p);
  EXPECT_GE(brightest, 250);
}

TEST(AssetImages, BumpMapHasReliefAndTilesSmoothly) {
  const std::vector<uint8_t>& bump = images().bump;
  uint8_t low = 255, high = 0;
  for (uint8_t h : bump) low = std::min(low, h), high = std::max(high, h);
  EXPECT_GT(high - low, 80);
  // the step across the wrap is no larger than the steps inside the map
  auto at = [&](int r, int c) { return int(bump[(r & 255) * 256 + (c & 255)]); };
  int inside = 0, across = 0;
  for (int k = 0; k < 256; ++k) {
    for (int j = 1; j < 255; ++j)
      inside = std::max({inside, std::abs(at(k, j) - at(k, j + 1)), std::abs(at(j, k) - at(j + 1, k))});
    across = std::max({across, std::abs(at(k, 255) - at(k, 0)), std::abs(at(255, k) - at(0, k))});
  }
  EXPECT_LE(across, inside);
}

TEST(AssetImages, AreTheSameEveryTime) {
  const Images again = assetkit::buildImages();
  EXPECT_EQ(again.background, images().background);
  EXPECT_EQ(again.reflection, images().reflection);
  EXPECT_EQ(again.bump, images().bump);
  EXPECT_EQ(again.texture, images().texture);
  EXPECT_EQ(again.palette, images().palette);
}

TEST(AssetFormat, EncodesCountsAndLittleEndianRecords) {
  assetkit::Mesh mesh;
  mesh.positions = {{1, -2, 300}, {-32768, 32767, 0}, {0, 0, 0}};
  mesh.texCoords = {{0, 255}, {1, 2}, {3, 4}};
  mesh.normals = {{256, 0, 0}, {0, -256, 0}, {0, 0, 256}};
  mesh.faces = {{0, 1, 2}};
  const std::vector<assetkit::NamedFile> files = assetkit::encodeMesh(mesh);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "mask.vtx");
  EXPECT_EQ(files[0].bytes,
            (std::vector<uint8_t>{3, 0, 1, 0, 0xFE, 0xFF, 0x2C, 0x01, 0x00, 0x80, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(files[1].name, "mask.txr");
  EXPECT_EQ(files[1].bytes, (std::vector<uint8_t>{3, 0, 0, 0, 255, 0, 1, 0, 2, 0, 3, 0, 4, 0}));
  EXPECT_EQ(files[2].name, "mask.nrm");
  EXPECT_EQ(files[2].bytes.size(), 2u + 18u);
  EXPECT_EQ(files[3].name, "mask.fct");
  EXPECT_EQ(files[3].bytes, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 2, 0}));
}

TEST(AssetFormat, NamesEachBrokenLimit) {
  assetkit::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {13501, 0, 0}};
  mesh.texCoords = {{0, 256}};
  mesh.normals = {{200, 0, 0}, {0, 0, 256}};
  mesh.faces = {{0, 1, 2}};
  const std::vector<std::string> problems = assetkit::meshProblems(mesh);
  auto mentions = [&](const std::string& text) {
    for (const std::string& p : problems) {
      if (p.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(mentions("mask.txr: 1 texture coordinates for 2 vertices"));
  EXPECT_TRUE(mentions("mask.vtx: vertex 1 lies 13501 units from the origin, the limit is 13500"));
  EXPECT_TRUE(mentions("mask.txr: texture coordinate 0 is (0, 256)"));
  EXPECT_TRUE(mentions("mask.nrm: normal 0 has length"));
  EXPECT_TRUE(mentions("mask.fct: face 0 names vertex 2"));

  assetkit::Mesh big;
  big.positions.assign(980, {0, 0, 0});
  big.texCoords.assign(980, {0, 0});
  big.normals.assign(980, {0, 0, 256});
  big.faces.assign(1620, {0, 1, 2});
  const std::vector<std::string> limits = assetkit::meshProblems(big);
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_EQ(limits[0], "mask.vtx: 980 vertices, the limit is 979");
  EXPECT_EQ(limits[1], "mask.fct: 1620 faces, the limit is 1619");
  big.positions.resize(979), big.texCoords.resize(979), big.normals.resize(979), big.faces.resize(1619);
  EXPECT_TRUE(assetkit::meshProblems(big).empty());

  assetkit::Images bad = images();
  bad.texture[5] = 32;
  bad.palette[7] = 64;
  bad.background.pop_back();
  const std::vector<std::string> imageProblems = assetkit::imageProblems(bad);
  ASSERT_EQ(imageProblems.size(), 3u);
  EXPECT_EQ(imageProblems[0], "zolte.raw: 63999 bytes, must be exactly 64000");
  EXPECT_EQ(imageProblems[1], "texture.raw: texel 5 is 32, must be below 32");
  EXPECT_EQ(imageProblems[2], "texture.pal: component 7 is 64, must be 0..63");
}

TEST(AssetFormat, WriteFailureNamesTheFileAndWhy) {
  std::string error;
  EXPECT_FALSE(assetkit::writeFiles("/nonexistent-dir/x", {{"mask.vtx", {0, 0}}}, error));
  EXPECT_EQ(error, "cannot create '/nonexistent-dir/x/mask.vtx': No such file or directory");
}

TEST(DefaultAssetSet, TheBuildWroteExactlyTheGeneratedFiles) {
  const assetkit::MaskMesh mask = assetkit::buildMaskMesh();
  const assetkit::AssetSet set{mask.mesh, images()};
  const std::vector<assetkit::NamedFile> files = assetkit::encodeAssetSet(set);
  ASSERT_EQ(files.size(), 9u);
  const size_t sizes[9] = {2 + 6 * mask.mesh.positions.size(),
                           2 + 4 * mask.mesh.positions.size(),
                           2 + 6 * mask.mesh.positions.size(),
                           2 + 6 * mask.mesh.faces.size(),
                           64000,
                           65536,
                           65536,
                           65536,
                           96};
  const char* names[9] = {"mask.vtx",   "mask.txr",    "mask.nrm",    "mask.fct",   "zolte.raw",
                          "refmap.raw", "bumpmap.raw", "texture.raw", "texture.pal"};
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(files[k].name, names[k]);
    EXPECT_EQ(files[k].bytes.size(), sizes[k]) << names[k];
    const std::vector<uint8_t> onDisk = readFile(std::string(defaultAssetDir()) + "/" + names[k]);
    EXPECT_EQ(onDisk, files[k].bytes) << names[k];
  }
}

}  // namespace
