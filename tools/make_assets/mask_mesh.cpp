#include "mask_mesh.h"

#include <algorithm>
#include <cmath>

namespace assetkit {

namespace {

// A grid of kColumns x kRows vertices (i across, j upward) laid over the oval; two
// blocks of cells are left out for the eyes. Both sides together stay below the
// limits: 2 x 452 vertices, 2 x 804 faces.
constexpr int kColumns = 19;
constexpr int kRows = 24;

// Half extents of the face in model units and the depth of the relief; the whole is
// scaled down afterwards if any vertex would lie beyond kTargetRadius.
constexpr double kHalfWidth = 9600;
constexpr double kHalfHeight = 13250;
constexpr double kDepthScale = 12900;
constexpr double kRimDepth = 1600;  // the outline lies this far behind the origin (+y)
constexpr double kTargetRadius = 13400;

constexpr int kRelaxIterations = 2000;

struct EyeBlock {
  int i0, i1, j0, j1;  // the cells i0..i1-1, j0..j1-1 are the hole
  double centreX;      // centre of the almond in normalised coordinates
};
constexpr EyeBlock kEyes[2] = {{4, 7, 11, 13, -kMaskEyeCentreX}, {11, 14, 11, 13, kMaskEyeCentreX}};
constexpr double kEyeCentreZ = kMaskEyeCentreZ;
constexpr double kEyeHalfWidth = 0.165;
constexpr double kEyeHalfHeight = 0.08;

struct Point {
  double x, z;
};

// Width of the outline at height z (normalised, -1 chin .. 1 top of the forehead):
// the jaw narrows toward the chin.
double widthFactor(double z) { return z >= 0 ? 1 - 0.08 * z * z : 1 - 0.30 * z * z; }

// Normalised radius: 1 on the outline, 0 at the centre.
double outlineRadius(double x, double z) {
  const double w = widthFactor(z);
  return std::sqrt((x / w) * (x / w) + z * z);
}

double gauss(double x, double z, double cx, double cz, double sx, double sz) {
  const double dx = (x - cx) / sx;
  const double dz = (z - cz) / sz;
  return std::exp(-0.5 * (dx * dx + dz * dz));
}

double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// How far the surface stands out toward the viewer, in units of kDepthScale.
double relief(double x, double z) {
  const double rho = outlineRadius(x, z);
  const double dome = 0.30 * std::sqrt(std::max(0.0, 1 - rho * rho));
  double features = 0;
  features += 0.03 * gauss(x, z, 0, 0.55, 0.45, 0.30);  // forehead
  features += 0.02 * gauss(x, z, 0, 0.22, 0.07, 0.06);  // between the brows
  for (double side : {-1.0, 1.0}) {
    features += 0.05 * gauss(x, z, side * 0.33, 0.23, 0.20, 0.065);   // brow ridge
    features -= 0.07 * gauss(x, z, side * 0.37, 0.06, 0.17, 0.11);    // eye socket
    features += 0.06 * gauss(x, z, side * 0.42, -0.22, 0.16, 0.15);   // cheekbone
    features += 0.03 * gauss(x, z, side * 0.10, -0.35, 0.05, 0.045);  // nostril wing
    features -= 0.015 * gauss(x, z, side * 0.24, -0.45, 0.04, 0.10);  // fold beside the mouth
  }
  // Nose: a ridge from the brows to the tip that widens and stands out more toward the tip.
  const double tip = -0.36;
  const double along = std::clamp((0.22 - z) / (0.22 - tip), 0.0, 1.0);
  const double noseWidth = 0.055 + 0.05 * along;
  const double noseHeight = 0.03 + 0.15 * std::pow(along, 1.4);
  double envelope = smoothstep(0.32, 0.16, z);
  if (z < tip) envelope *= std::exp(-((z - tip) / 0.05) * ((z - tip) / 0.05));
  features += noseHeight * envelope * std::exp(-0.5 * (x / noseWidth) * (x / noseWidth));
  features += 0.025 * gauss(x, z, 0, -0.33, 0.07, 0.05);  // round of the tip
  // Mouth: two lips with a groove between them, and the chin below.
  features += 0.06 * gauss(x, z, 0, -0.50, 0.17, 0.045);
  features += 0.06 * gauss(x, z, 0, -0.63, 0.14, 0.05);
  features -= 0.035 * gauss(x, z, 0, -0.565, 0.18, 0.02);
  features -= 0.015 * gauss(x, z, 0, -0.445, 0.03, 0.03);  // groove of the upper lip
  features += 0.05 * gauss(x, z, 0, -0.84, 0.17, 0.08);
  // The features fade out toward the rim, so the outline keeps the dome's clean edge.
  return dome + features * smoothstep(1.0, 0.78, rho);
}

bool insideEye(int i, int j) {
  for (const EyeBlock& eye : kEyes) {
    if (i > eye.i0 && i < eye.i1 && j > eye.j0 && j < eye.j1) return true;
  }
  return false;
}

const EyeBlock* eyeBorderOf(int i, int j) {
  for (const EyeBlock& eye : kEyes) {
    if (i >= eye.i0 && i <= eye.i1 && j >= eye.j0 && j <= eye.j1 && !insideEye(i, j)) return &eye;
  }
  return nullptr;
}

bool cellInEye(int i, int j) {
  for (const EyeBlock& eye : kEyes) {
    if (i >= eye.i0 && i < eye.i1 && j >= eye.j0 && j < eye.j1) return true;
  }
  return false;
}

bool onOutline(int i, int j) { return i == 0 || j == 0 || i == kColumns - 1 || j == kRows - 1; }

// Position along the border of an eye block, 0 at the middle of its outer right side,
// growing counter-clockwise, as a fraction of the whole border.
double eyeBorderFraction(const EyeBlock& eye, int i, int j) {
  const int w = eye.i1 - eye.i0;
  const int h = eye.j1 - eye.j0;
  const int perimeter = 2 * (w + h);
  int steps;  // counter-clockwise from the lower right corner
  if (i == eye.i1 && j < eye.j1) {
    steps = j - eye.j0;
  } else if (j == eye.j1 && i > eye.i0) {
    steps = h + (eye.i1 - i);
  } else if (i == eye.i0 && j > eye.j0) {
    steps = h + w + (eye.j1 - j);
  } else {
    steps = 2 * h + w + (i - eye.i0);
  }
  const double start = h / 2.0;  // the middle of the right side
  double f = (steps - start) / perimeter;
  return f < 0 ? f + 1 : f;
}

Point eyeBorderPoint(const EyeBlock& eye, int i, int j) {
  const double phi = 2 * M_PI * eyeBorderFraction(eye, i, j);
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  const double outward = eye.centreX > 0 ? c : -c;  // +1 at the outer corner
  // an almond: pointed at the corners, the outer corner a little raised
  const double z = kEyeCentreZ + kEyeHalfHeight * s * (1 - 0.25 * c * c) + 0.015 * outward;
  return {eye.centreX + kEyeHalfWidth * c, z};
}

// Square grid onto the disc (the elliptical grid mapping), then onto the outline.
Point outlinePoint(int i, int j) {
  const double p = 2.0 * i / (kColumns - 1) - 1;
  const double q = 2.0 * j / (kRows - 1) - 1;
  const double x = p * std::sqrt(1 - q * q / 2);
  const double z = q * std::sqrt(1 - p * p / 2);
  return {x * widthFactor(z), z};
}

struct Grid {
  std::vector<int> index;  // vertex index of grid point (i, j), -1 when left out
  std::vector<Point> points;
  int at(int i, int j) const { return index[j * kColumns + i]; }
};

// Lays the grid out: the outline and the eye borders are fixed, the inner points are
// relaxed to the average of their four neighbours (a harmonic map), which spreads the
// cells evenly around the holes. Mirror symmetric in x.
Grid layOutGrid() {
  Grid grid;
  grid.index.assign(kColumns * kRows, -1);
  std::vector<Point> all(kColumns * kRows);
  std::vector<bool> fixed(kColumns * kRows, false);
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      const int k = j * kColumns + i;
      all[k] = outlinePoint(i, j);
      if (onOutline(i, j)) {
        fixed[k] = true;
      } else if (const EyeBlock* eye = eyeBorderOf(i, j)) {
        all[k] = eyeBorderPoint(*eye, i, j);
        fixed[k] = true;
      }
    }
  }
  std::vector<Point> next = all;
  for (int iteration = 0; iteration < kRelaxIterations; ++iteration) {
    for (int j = 1; j < kRows - 1; ++j) {
      for (int i = 1; i < kColumns - 1; ++i) {
        const int k = j * kColumns + i;
        if (fixed[k] || insideEye(i, j)) continue;
        next[k].x = (all[k - 1].x + all[k + 1].x + all[k - kColumns].x + all[k + kColumns].x) / 4;
        next[k].z = (all[k - 1].z + all[k + 1].z + all[k - kColumns].z + all[k + kColumns].z) / 4;
      }
    }
    all.swap(next);
  }
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns / 2 + 1; ++i) {
      Point& a = all[j * kColumns + i];
      Point& b = all[j * kColumns + (kColumns - 1 - i)];
      const double x = (b.x - a.x) / 2;
      const double z = (a.z + b.z) / 2;
      a = {-x, z};
      b = {x, z};
    }
  }
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      if (insideEye(i, j)) continue;
      grid.index[j * kColumns + i] = static_cast<int>(grid.points.size());
      grid.points.push_back(all[j * kColumns + i]);
    }
  }
  return grid;
}

// The two triangles of cell (i, j), counter-clockwise in the x-z plane (z up), split
// along the diagonal that points away from the centre, so that the corner cells of the
// grid do not make slivers along the outline and the mesh stays mirror symmetric.
void addCell(const Grid& grid, int i, int j, std::vector<Triangle>& faces) {
  const uint16_t a = static_cast<uint16_t>(grid.at(i, j));
  const uint16_t b = static_cast<uint16_t>(grid.at(i + 1, j));
  const uint16_t c = static_cast<uint16_t>(grid.at(i + 1, j + 1));
  const uint16_t d = static_cast<uint16_t>(grid.at(i, j + 1));
  const double ci = i + 0.5 - (kColumns - 1) / 2.0;
  const double cj = j + 0.5 - (kRows - 1) / 2.0;
  const bool rising = (ci > 0) == (cj >= 0);
  if (rising) {
    faces.push_back({a, b, c});
    faces.push_back({a, c, d});
  } else {
    faces.push_back({a, b, d});
    faces.push_back({b, c, d});
  }
}

int16_t roundToInt16(double value) { return static_cast<int16_t>(std::lround(value)); }

}  // namespace

double maskOutlineRadius(double x, double z) { return outlineRadius(x, z); }

MaskMesh buildMaskMesh() {
  const Grid grid = layOutGrid();
  const size_t n = grid.points.size();

  std::vector<Triangle> front;
  for (int j = 0; j < kRows - 1; ++j) {
    for (int i = 0; i < kColumns - 1; ++i) {
      if (!cellInEye(i, j)) addCell(grid, i, j, front);
    }
  }

  // Positions in model units: x across, z up, the relief toward -y, the outline a little
  // behind the origin so that the object turns about the middle of its depth; then, if
  // need be, scaled to stay within the radius.
  struct Vec {
    double x, y, z;
  };
  std::vector<Vec> pos(n);
  double maxRadius = 0;
  for (size_t k = 0; k < n; ++k) {
    const Point& p = grid.points[k];
    pos[k] = {p.x * kHalfWidth, kRimDepth - relief(p.x, p.z) * kDepthScale, p.z * kHalfHeight};
    const Vec& v = pos[k];
    maxRadius = std::max(maxRadius, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
  }
  const double scale = maxRadius > kTargetRadius ? kTargetRadius / maxRadius : 1.0;
  for (Vec& v : pos) v = {v.x * scale, v.y * scale, v.z * scale};

  // Vertex normals: the area-weighted sum of the normals of the faces around a vertex.
  // (b - a) x (c - a) of a front face points toward the viewer (-y).
  std::vector<Vec> normal(n, {0, 0, 0});
  for (const Triangle& f : front) {
    const Vec& a = pos[f[0]];
    const Vec& b = pos[f[1]];
    const Vec& c = pos[f[2]];
    const Vec e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const Vec cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    for (uint16_t k : f) {
      normal[k].x += cross.x;
      normal[k].y += cross.y;
      normal[k].z += cross.z;
    }
  }

  MaskMesh mask;
  mask.frontVertices = n;
  mask.frontFaces = front.size();
  Mesh& mesh = mask.mesh;
  for (int side = 0; side < 2; ++side) {
    const double sign = side == 0 ? 1 : -1;
    for (size_t k = 0; k < n; ++k) {
      const Vec& v = pos[k];
      mesh.positions.push_back({roundToInt16(v.x), roundToInt16(v.y), roundToInt16(v.z)});
      const Vec& m = normal[k];
      const double length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
      const double f = length > 0 ? sign * kNormalLength / length : 0;
      mesh.normals.push_back({roundToInt16(m.x * f), roundToInt16(m.y * f), roundToInt16(m.z * f)});
      // texture row from the top of the face down, column from left to right
      const Point& p = grid.points[k];
      const double u = std::clamp((0.5 - p.z / 2) * 255, 0.0, 255.0);
      const double v2 = std::clamp((0.5 + p.x / 2) * 255, 0.0, 255.0);
      mesh.texCoords.push_back({roundToInt16(u), roundToInt16(v2)});
    }
  }
  const uint16_t offset = static_cast<uint16_t>(n);
  mesh.faces = front;
  for (const Triangle& f : front) {
    mesh.faces.push_back({static_cast<uint16_t>(f[0] + offset), static_cast<uint16_t>(f[2] + offset),
                          static_cast<uint16_t>(f[1] + offset)});
  }
  return mask;
}

std::vector<std::string> maskProblems(const MaskMesh& mask) {
  std::vector<std::string> problems = meshProblems(mask.mesh);
  if (!problems.empty()) return problems;
  const Mesh& mesh = mask.mesh;
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const Triangle& f = mesh.faces[i];
    const int64_t t = facingOrientation(mesh.positions[f[0]], mesh.positions[f[1]], mesh.positions[f[2]]);
    const bool isFront = i < mask.frontFaces;
    if (isFront ? t <= 0 : t >= 0) {
      problems.push_back("mask.fct: " + std::string(isFront ? "front" : "back") + " face " + std::to_string(i) +
                         " does not face its side (orientation " + std::to_string(t) + ")");
    }
  }
  for (size_t k = 0; k < mask.frontVertices; ++k) {
    if (mesh.normals[k].ny >= 0) {
      problems.push_back("mask.nrm: front normal " + std::to_string(k) + " does not point toward the viewer (-y)");
      break;
    }
  }
  return problems;
}

}  // namespace assetkit
