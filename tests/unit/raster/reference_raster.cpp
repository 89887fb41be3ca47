#include "reference_raster.h"

#include <utility>

namespace reference {
namespace {

// The low 16 bits of v as a signed value.
int lo16(long long v) {
  int r = int(v & 0xFFFF);
  return r >= 0x8000 ? r - 0x10000 : r;
}
// The low 32 bits of v as a signed value.
long long lo32(long long v) {
  long long r = v & 0xFFFFFFFFLL;
  return r >= 0x80000000LL ? r - 0x100000000LL : r;
}
// Truncating division (C++ / on integers truncates toward zero).
long long quotient(long long a, long long b) { return a / b; }

int coord(const ScreenVertex& v, int i) {
  switch (i) {
    case 0: return v.tu;
    case 1: return v.tv;
    case 2: return v.eu;
    default: return v.ev;
  }
}

struct Chain {
  const ScreenVertex* vertices[3] = {nullptr, nullptr, nullptr};
  int edgesToGo = 0, linesToGo = 0, x = 0, xStep = 0;
  int c[4] = {0, 0, 0, 0};  // tu, tv, eu, ev as unsigned 0..65535
  int cStep[4] = {0, 0, 0, 0};
};

// Starting an edge; the left chain sets all four coordinates.
int startEdge(Chain& chain, bool left) {
  const ScreenVertex& s = *chain.vertices[chain.edgesToGo];
  const ScreenVertex& e = *chain.vertices[chain.edgesToGo - 1];
  int dy = lo16(e.y - s.y);
  if (dy == 0) return 0;
  chain.xStep = lo16(quotient(lo16(64 * lo16(e.x - s.x)), dy));
  chain.x = lo16(64 * s.x);
  if (left) {
    for (int i = 0; i < 4; ++i) {
      chain.cStep[i] = lo16(4 * lo16(quotient(lo16(64 * lo16(coord(e, i) - coord(s, i))), dy)));
      chain.c[i] = (256 * coord(s, i)) & 0xFFFF;
    }
  }
  chain.linesToGo = dy;
  return dy;
}

int clamp64(int w) {
  if (w >= 1 && w <= 63) return 64;
  if (w >= -63 && w <= -1) return -64;
  return w;
}

int stepFormula(int near, int ratio, int far, int divisor) {
  long long sum = lo32(lo32(16384LL * near) + lo32(256LL * ratio * far));
  return lo16(quotient(sum, divisor));
}

void compareAndSwap(const ScreenVertex*& a, const ScreenVertex*& b, bool byX) {
  int ka = byX ? a->x : a->y;
  int kb = byX ? b->x : b->y;
  if (ka > kb) std::swap(a, b);
}

}  // namespace

void fill(Filler filler, const ScreenVertex& first, const ScreenVertex& second, const ScreenVertex& third,
          const Maps& maps, uint8_t* target, std::vector<Scanline>* trace) {
  const bool bump = filler == Filler::BumpEnv || filler == Filler::BumpTextured;
  const bool textured = filler == Filler::Textured || filler == Filler::BumpTextured;
  // Which coordinates advance on the left chain and per pixel.
  bool uses[4] = {filler != Filler::Env, filler != Filler::Env, true, true};

  // Order the vertices by row.
  const ScreenVertex* p0 = &first;
  const ScreenVertex* p1 = &second;
  const ScreenVertex* p2 = &third;
  compareAndSwap(p0, p1, false);
  compareAndSwap(p0, p2, false);
  compareAndSwap(p1, p2, false);
  const ScreenVertex& top = *p0;
  const ScreenVertex& mid = *p1;
  const ScreenVertex& bot = *p2;

  // Height, the middle vertex's ratio and width; a flat or degenerate triangle draws nothing.
  int h = lo16(bot.y - top.y);
  if (h == 0) return;
  int midRatio = lo16(quotient(lo16(64 * lo16(mid.y - top.y)), h));
  int midWidth = lo16(lo16(64 * lo16(top.x - mid.x)) + lo16(midRatio * lo16(bot.x - top.x)));
  if (midWidth == 0) return;
  midWidth = clamp64(midWidth);

  // The left and the right chain of edges.
  Chain left, right;
  if (midWidth < 0) {
    left.vertices[0] = &bot, left.vertices[1] = &top, left.edgesToGo = 1;
    right.vertices[0] = &bot, right.vertices[1] = &mid, right.vertices[2] = &top, right.edgesToGo = 2;
    if (startEdge(left, true) == 0) return;
    if (startEdge(right, false) == 0) {
      right.edgesToGo = 1;
      if (startEdge(right, false) == 0) return;
    }
  } else {
    left.vertices[0] = &bot, left.vertices[1] = &mid, left.vertices[2] = &top, left.edgesToGo = 2;
    right.vertices[0] = &bot, right.vertices[1] = &top, right.edgesToGo = 1;
    if (startEdge(right, false) == 0) return;
    if (startEdge(left, true) == 0) {
      left.edgesToGo = 1;
      if (startEdge(left, true) == 0) return;
    }
  }

  // The per-pixel steps along a scanline.
  int stepX[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    if (uses[i])
      stepX[i] = stepFormula(lo16(coord(top, i) - coord(mid, i)), midRatio,
                             lo16(coord(bot, i) - coord(top, i)), midWidth);
  int r = (320 * top.y) & 0xFFFF;

  // The bump fillers' set-up.
  int tuStepY = 0, tvStepY = 0;
  if (bump) {
    const ScreenVertex* q0 = &top;
    const ScreenVertex* q1 = &mid;
    const ScreenVertex* q2 = &bot;
    compareAndSwap(q0, q1, true);
    compareAndSwap(q0, q2, true);
    compareAndSwap(q1, q2, true);
    int wx = lo16(q2->x - q0->x);
    if (wx == 0) return;
    int midRatioX = lo16(quotient(lo16(64 * lo16(q1->x - q0->x)), wx));
    int midHeight = lo16(lo16(64 * lo16(q0->y - q1->y)) + lo16(midRatioX * lo16(q2->y - q0->y)));
    if (midHeight == 0) return;
    midHeight = clamp64(midHeight);
    tuStepY = stepFormula(lo16(q0->tu - q1->tu), midRatioX, lo16(q2->tu - q0->tu), midHeight);
    tvStepY = stepFormula(lo16(q0->tv - q1->tv), midRatioX, lo16(q2->tv - q0->tv), midHeight);
  }

  auto byteAt = [](const uint8_t* map, int rowAcc, int colAcc) {
    return map[((rowAcc & 0xFFFF) >> 8) * 256 + ((colAcc & 0xFFFF) >> 8)];
  };

  // The scanlines, top to bottom.
  for (int row = top.y;; ++row) {
    int s = left.x >> 6;
    int e = right.x >> 6;
    if (trace)
      trace->push_back({lo16(row), left.x, right.x, left.c[0], left.c[1], left.c[2], left.c[3], (r + s) & 0xFFFF, e - s});
    if (e > s) {
      int tu = left.c[0], tv = left.c[1], eu = left.c[2], ev = left.c[3];
      for (int d = r + s; d < r + e; ++d) {
        int colour;
        if (!bump) {
          int level = byteAt(maps.env, eu, ev);
          colour = textured ? maps.shadeTable[byteAt(maps.texture, tu, tv) * 128 + level] : level;
        } else {
          int hr = byteAt(maps.bump, tu + stepX[0], tv + stepX[1]);
          int hl = byteAt(maps.bump, tu - stepX[0], tv - stepX[1]);
          int hb = byteAt(maps.bump, tu + tuStepY, tv + tvStepY);
          int ha = byteAt(maps.bump, tu - tuStepY, tv - tvStepY);
          int pu = hr - hl + ((eu & 0xFFFF) >> 8);
          int pv = hb - ha + ((ev & 0xFFFF) >> 8);
          if (pu < 0 || pu > 255 || pv < 0 || pv > 255) {
            colour = 0;
          } else {
            int level = maps.env[pu * 256 + pv];
            colour = textured ? maps.shadeTable[byteAt(maps.texture, tu, tv) * 128 + level] : level;
          }
        }
        target[d & 0xFFFF] = uint8_t(colour);
        tu = (tu + stepX[0]) & 0xFFFF;
        tv = (tv + stepX[1]) & 0xFFFF;
        eu = (eu + stepX[2]) & 0xFFFF;
        ev = (ev + stepX[3]) & 0xFFFF;
      }
    }
    r = (r + 320) & 0xFFFF;

    left.linesToGo = lo16(left.linesToGo - 1);
    if (left.linesToGo > 0) {
      left.x = lo16(left.x + left.xStep);
      for (int i = 0; i < 4; ++i)
        if (uses[i]) left.c[i] = (left.c[i] + left.cStep[i]) & 0xFFFF;
    } else {
      left.edgesToGo = lo16(left.edgesToGo - 1);
      if (left.edgesToGo <= 0) return;
      if (startEdge(left, true) == 0) return;
    }

    right.linesToGo = lo16(right.linesToGo - 1);
    if (right.linesToGo > 0) {
      right.x = lo16(right.x + right.xStep);
    } else {
      right.edgesToGo = lo16(right.edgesToGo - 1);
      if (right.edgesToGo <= 0) return;
      if (startEdge(right, false) == 0) return;
    }
  }
}

bool bumpSetUpDrops(const ScreenVertex& first, const ScreenVertex& second, const ScreenVertex& third) {
  const ScreenVertex* p0 = &first;
  const ScreenVertex* p1 = &second;
  const ScreenVertex* p2 = &third;
  compareAndSwap(p0, p1, false);
  compareAndSwap(p0, p2, false);
  compareAndSwap(p1, p2, false);
  compareAndSwap(p0, p1, true);
  compareAndSwap(p0, p2, true);
  compareAndSwap(p1, p2, true);
  int wx = lo16(p2->x - p0->x);
  if (wx == 0) return true;
  int midRatioX = lo16(quotient(lo16(64 * lo16(p1->x - p0->x)), wx));
  return lo16(lo16(64 * lo16(p0->y - p1->y)) + lo16(midRatioX * lo16(p2->y - p0->y))) == 0;
}

}  // namespace reference
