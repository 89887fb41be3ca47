// Palette uploads, the retrace wait, the fades and the mode changes.
#include "frame/palette.h"

#include <cstring>

#include "platform/pc.h"

void uploadPalette(const Palette& palette, int16_t brightness) {
  outPort(kDacWriteIndexPort, 0);
  const uint8_t* component = &palette.entry[0].red;
  for (int i = 0; i < 768; ++i) outPort(kDacDataPort, static_cast<uint8_t>(component[i] * brightness / 64));
}

void uploadPaletteFull(const Palette& palette) {
  outPort(kDacWriteIndexPort, 0);
  const uint8_t* component = &palette.entry[0].red;
  for (int i = 0; i < 768; ++i) outPort(kDacDataPort, component[i]);
}

void waitRetrace() {
  while (inPort(kInputStatusPort) & kRetraceBit) {
  }
  while (!(inPort(kInputStatusPort) & kRetraceBit)) {
  }
}

void fadeIn(const Palette& palette) {
  for (int16_t i = 0; i <= 63; ++i) {
    waitRetrace();
    waitRetrace();
    waitRetrace();
    uploadPalette(palette, i);
  }
  delayMs(500);
}

void fadeOut(const Palette& palette) {
  for (int16_t i = 0; i <= 63; ++i) {
    waitRetrace();
    uploadPalette(palette, static_cast<int16_t>(63 - i));
  }
}

void enterGraphics(const Palette& palette, FrameBuffer drawBuffer) {
  std::memset(drawBuffer, 0, kScreenBytes);
  uploadPalette(palette, 0);
  delayMs(300);
  setVideoMode(kGraphicsMode);
}

void leaveGraphics(const Palette& palette) {
  uploadPalette(palette, 0);
  delayMs(300);
  setVideoMode(kTextMode);
  delayMs(300);
}
