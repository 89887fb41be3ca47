// The default object keeps every limit of the mesh files and of the geometry
// (transform, back faces, depth bins), and faces the viewer at the start rotation.
#include "make_assets/mask_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "make_assets/asset_format.h"
#include "unit/tools/demo_view.h"

namespace {

using assetkit::MaskMesh;
using assetkit::Mesh;

const MaskMesh& mask() {
  static const MaskMesh built = assetkit::buildMaskMesh();
  return built;
}

using demo_view::project;
using demo_view::Projected;
using demo_view::Rotation;
using demo_view::rotationFor;
using demo_view::screenOrientation;

TEST(MaskMesh, HasNoProblems) {
  const std::vector<std::string> problems = assetkit::maskProblems(mask());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(MaskMesh, CountsStayBelowTheFileLimits) {
  const Mesh& mesh = mask().mesh;
  EXPECT_LT(mesh.positions.size(), 980u);
  EXPECT_LT(mesh.faces.size(), 1620u);
  EXPECT_EQ(mesh.texCoords.size(), mesh.positions.size());
  EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
  // both sides, each a real surface
  EXPECT_EQ(mesh.positions.size(), 2 * mask().frontVertices);
  EXPECT_EQ(mesh.faces.size(), 2 * mask().frontFaces);
  EXPECT_GT(mask().frontFaces, 700u);
}

TEST(MaskMesh, EveryFaceNamesThreeDistinctVerticesBelowTheCount) {
  const Mesh& mesh = mask().mesh;
  std::set<uint16_t> used;
  for (const assetkit::Triangle& f : mesh.faces) {
    for (uint16_t k : f) {
      ASSERT_LT(k, mesh.positions.size());
      used.insert(k);
    }
    EXPECT_NE(f[0], f[1]);
    EXPECT_NE(f[1], f[2]);
    EXPECT_NE(f[0], f[2]);
  }
  // every vertex belongs to a face (unused vertices would still widen the frame rectangle)
  EXPECT_EQ(used.size(), mesh.positions.size());
}

TEST(MaskMesh, NormalsHaveLength256) {
  for (const ModelNormal& n : mask().mesh.normals) {
    const double length = assetkit::lengthOf(n);
    EXPECT_GE(length, 255.0);
    EXPECT_LE(length, 257.0);
  }
}

TEST(MaskMesh, TextureCoordinatesAreRowAndColumn0To255) {
  int16_t minU = 255, maxU = 0, minV = 255, maxV = 0;
  for (const TexCoord& t : mask().mesh.texCoords) {
    EXPECT_GE(t.u, 0);
    EXPECT_LE(t.u, 255);
    EXPECT_GE(t.v, 0);
    EXPECT_LE(t.v, 255);
    minU = std::min(minU, t.u), maxU = std::max(maxU, t.u);
    minV = std::min(minV, t.v), maxV = std::max(maxV, t.v);
  }
  // the texture covers the face
  EXPECT_LT(minU, 10);
  EXPECT_GT(maxU, 245);
  EXPECT_LT(minV, 20);
  EXPECT_GT(maxV, 235);
  // u is the row from the top: the highest vertex has the smallest u
  const Mesh& mesh = mask().mesh;
  size_t top = 0;
  for (size_t k = 0; k < mask().frontVertices; ++k) {
    if (mesh.positions[k].z > mesh.positions[top].z) top = k;
  }
  EXPECT_LT(mesh.texCoords[top].u, 10);
}

TEST(MaskMesh, StaysWithinTheRadiusAndFillsTheScreen) {
  int16_t minZ = 0, maxZ = 0;
  for (const ModelVertex& p : mask().mesh.positions) {
    EXPECT_LE(assetkit::radiusOf(p), 13500.0);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  EXPECT_LT(minZ, -12500);
  EXPECT_GT(maxZ, 12500);
}

TEST(MaskMesh, FrontSurfaceBulgesTowardTheViewerAtMinusY) {
  const Mesh& mesh = mask().mesh;
  // the nose: the most negative y lies near the middle, below the eyes
  size_t nearest = 0;
  for (size_t k = 0; k < mask().frontVertices; ++k) {
    if (mesh.positions[k].y < mesh.positions[nearest].y) nearest = k;
  }
  EXPECT_LT(std::abs(mesh.positions[nearest].x), 1200);
  EXPECT_LT(mesh.positions[nearest].z, 0);
  EXPECT_GT(mesh.positions[nearest].z, -8000);
  for (size_t k = 0; k < mask().frontVertices; ++k) EXPECT_LT(mesh.normals[k].ny, 0) << k;
  // the back side repeats the positions with reversed normals
  for (size_t k = 0; k < mask().frontVertices; ++k) {
    const size_t b = k + mask().frontVertices;
    EXPECT_EQ(mesh.positions[b].x, mesh.positions[k].x);
    EXPECT_EQ(mesh.positions[b].y, mesh.positions[k].y);
    EXPECT_EQ(mesh.positions[b].z, mesh.positions[k].z);
    EXPECT_EQ(mesh.normals[b].nx, -mesh.normals[k].nx);
    EXPECT_EQ(mesh.normals[b].ny, -mesh.normals[k].ny);
    EXPECT_EQ(mesh.normals[b].nz, -mesh.normals[k].nz);
  }
}

TEST(MaskMesh, IsMirrorSymmetric) {
  const Mesh& mesh = mask().mesh;
  std::multiset<std::tuple<int, int, int>> points;
  for (const ModelVertex& p : mesh.positions) points.insert({p.x, p.y, p.z});
  for (const ModelVertex& p : mesh.positions) EXPECT_EQ(points.count({-p.x, p.y, p.z}), points.count({p.x, p.y, p.z}));
}

TEST(MaskMesh, FrontFacesRunCounterClockwiseAsSeenAtTheFacingRotation) {
  const Mesh& mesh = mask().mesh;
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const assetkit::Triangle& f = mesh.faces[i];
    const int64_t t = assetkit::facingOrientation(mesh.positions[f[0]], mesh.positions[f[1]], mesh.positions[f[2]]);
    if (i < mask().frontFaces) {
      EXPECT_GT(t, 0) << "front face " << i;
    } else {
      EXPECT_LT(t, 0) << "back face " << i;
    }
  }
}

TEST(MaskMesh, ViewerSeesTheFrontAtAngleX128AndTheBackWhenTurnedRound) {
  const Mesh& mesh = mask().mesh;
  auto countFront = [&](int angleX, int angleY, size_t first, size_t last) {
    const Rotation m = rotationFor(angleX, angleY);
    size_t front = 0;
    for (size_t i = first; i < last; ++i) {
      const assetkit::Triangle& f = mesh.faces[i];
      const Projected a = project(mesh.positions[f[0]], m, 200);
      const Projected b = project(mesh.positions[f[1]], m, 200);
      const Projected c = project(mesh.positions[f[2]], m, 200);
      if (screenOrientation(a, b, c) >= 0) ++front;
    }
    return front;
  };
  const size_t n = mask().frontFaces;
  // facing the viewer: nearly all of the front (perspective and rounding may turn a
  // few sliver faces along the outline), almost nothing of the back
  EXPECT_GT(countFront(128, 0, 0, n), n * 95 / 100);
  EXPECT_LT(countFront(128, 0, n, 2 * n), n * 10 / 100);
  // turned half round about y: the other way
  EXPECT_LT(countFront(128, 256, 0, n), n * 10 / 100);
  EXPECT_GT(countFront(128, 256, n, 2 * n), n * 95 / 100);
  // upright: the top of the forehead is near the top of the screen at the start angle
  const Rotation start = rotationFor(128, 0);
  int16_t top = 200, bottom = -1;
  for (const ModelVertex& p : mesh.positions) {
    const Projected s = project(p, start, 200);
    top = std::min(top, s.y);
    bottom = std::max(bottom, s.y);
    if (p.z > 12000) {
      EXPECT_LT(s.y, 50);
    }
  }
  EXPECT_GT(bottom - top, 120);  // a good part of the 200 rows
}

TEST(MaskMesh, StaysOnScreenVerticallyAndInTheDepthBinsAtEveryRotation) {
  demo_view::expectOnScreenAndInTheBinsAtEveryRotation(mask().mesh);
}

TEST(MaskMesh, IsTheSameEveryTime) {
  const MaskMesh again = assetkit::buildMaskMesh();
  const std::vector<assetkit::NamedFile> a = assetkit::encodeMesh(mask().mesh);
  const std::vector<assetkit::NamedFile> b = assetkit::encodeMesh(again.mesh);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].bytes, b[k].bytes) << a[k].name;
}

}  // namespace
