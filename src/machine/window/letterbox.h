// Where the picture goes in the window: a 4:3 area, as on a VGA monitor, whatever
// the video mode's pixel count, reached through an integer multiple of the source.
#pragma once

namespace machine::window {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// The largest 4:3 rectangle in an output of this many pixels, centred; black bars fill the rest.
Rect letterbox(Size output);

// The smallest whole multiple of the source on each axis that covers the area (at
// least 1 x 1), within the largest texture the renderer takes. Scaled up to it by
// repeating pixels and then down to the area, every source pixel keeps its share
// and only the rows and columns on its edges are blended.
Size integerMultiple(Size source, Size area, Size maxTexture);

}  // namespace machine::window
