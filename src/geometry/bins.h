// Back faces, the 80 depth bins and the draw dispatch.
#pragma once
#include <cstdint>

#include "display/types.h"

constexpr int kBinCount = 80;
constexpr int kBinCapacity = 128;

extern int16_t binCounts[kBinCount];

// A face is in front when its vertices run counter-clockwise on the screen or lie on one line.
bool isFrontFace(const Face& face);

void binFaces();
void drawBins();
