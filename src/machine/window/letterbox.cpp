#include "machine/window/letterbox.h"

#include <algorithm>

namespace machine::window {

Rect letterbox(Size output) {
  if (output.width <= 0 || output.height <= 0) return {};
  Rect r;
  if (output.width * 3 >= output.height * 4) {  // wider than 4:3: bars left and right
    r.height = output.height;
    r.width = std::min(output.width, (output.height * 4 + 1) / 3);
  } else {  // taller: bars above and below
    r.width = output.width;
    r.height = std::min(output.height, (output.width * 3 + 2) / 4);
  }
  r.x = (output.width - r.width) / 2;
  r.y = (output.height - r.height) / 2;
  return r;
}

Size integerMultiple(Size source, Size area, Size maxTexture) {
  auto factor = [](int from, int to, int limit) {
    int f = std::max(1, (to + from - 1) / from);
    if (limit > 0) f = std::max(1, std::min(f, limit / from));
    return f;
  };
  return {source.width * factor(source.width, area.width, maxTexture.width),
          source.height * factor(source.height, area.height, maxTexture.height)};
}

}  // namespace machine::window
