// The global state that several parts of the demo read.
#pragma once
#include "display/types.h"

extern int16_t rotateOn;  // flags are 0 or 1
extern int16_t bumpOn;
extern int16_t fillOn;
extern int16_t angleX;  // 0..511 for a full turn
extern int16_t angleY;
extern int16_t viewDistance;  // 200..2000
extern RenderStyle renderStyle;
extern Palette* currentPalette;
extern ScreenRect frameRect;
extern ScreenRect blitRect;
extern uint16_t vertexCount;
extern uint16_t faceCount;

// The values the frame loop starts from: rotating, no bump mapping, filled faces,
// angles 127 and 20, distance 200, and both rectangles the full screen so that the
// first frame restores the whole image.
void setStartValues();
