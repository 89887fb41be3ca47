// Whether a capture of the window shows a screen image, stretched over the window's
// 4:3 area with black bars around, and changed by nothing but the scaling.
#pragma once
#include <string>

#include "support/run_lumivo.h"
#include "x_session.h"

struct ScaledMatch {
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  double exact = 0;      // share of the area's pixels with exactly the colour of the source pixel under them
  long outOfRange = 0;   // pixels not between the colours of the source pixels around them
  long litBarPixels = 0; // pixels outside the area that are not black
  std::string describe() const;
};

// The largest centred 4:3 area of a window of this size.
void fourThreeArea(int width, int height, int& x, int& y, int& areaWidth, int& areaHeight);

ScaledMatch compareScaled(const RgbImage& window, const IndexedPng& screen);

// Every pixel within range, no lit bars, and most pixels exact (a scaling blends only
// the rows and columns where two source pixels meet).
bool showsScaled(const ScaledMatch& match);
