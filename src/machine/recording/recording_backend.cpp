#include "machine/recording/recording_backend.h"

#include <cstdio>

#include "machine/screen_image.h"

namespace machine {

bool RecordingBackend::open(const std::string& path, int minimumDelay, uint64_t fromPass, const CaptureShape& shape,
                            std::string& error) {
  path_ = path;
  fromPass_ = fromPass;
  size_ = captureSize(shape, 320, 200);
  if (!shape.raw) scaled_.resize(size_t(size_.width) * size_t(size_.height));
  GifWriter::Settings settings;
  settings.width = size_.width;
  settings.height = size_.height;
  settings.minimumDelay = minimumDelay;
  // Mode 13h fills a 4:3 screen: each pixel 5 wide for 6 high; scaled to 4:3 they are square.
  settings.aspectByte = shape.raw ? gifAspectByte(5, 6) : 0;
  return writer_.open(path, settings, error);
}

void RecordingBackend::capture() {
  if (!writer_.isOpen() || passes_ < fromPass_) return;
  const uint64_t now = clock().nowMicros();
  if (videoMode() != kGraphicsMode) {
    // The last look at mode 13h was just before the mode was set (setVideoMode holds the
    // screen first), which is where the picture ended.
    writer_.pause(lastGraphicsMicros_);
    return;
  }
  lastGraphicsMicros_ = now;
  if (paletteVersion_ != dacVersion()) {
    paletteVersion_ = dacVersion();
    const uint8_t* colours = dac();
    for (int i = 0; i < 768; ++i) palette_[i] = dacTo8Bit(colours[i]);
  }
  if (scaled_.empty()) {
    writer_.show(videoRam, palette_, now);
    return;
  }
  scaleIndexed(videoRam, 320, 200, scaled_.data(), size_.width, size_.height);
  writer_.show(scaled_.data(), palette_, now);
}

void RecordingBackend::loopPass() {
  // After the backend's own poll, which may pace the loop to the refresh the frame shows in.
  shown_.loopPass();
  ++passes_;
  capture();
}

void RecordingBackend::retraceBegan() {
  capture();
  shown_.retraceBegan();
}

void RecordingBackend::screenHeld() {
  capture();
  shown_.screenHeld();
}

void RecordingBackend::finish(int status) {
  if (writer_.isOpen()) {
    capture();
    std::fflush(stdout);
    if (writer_.close(clock().nowMicros(), error_)) {
      const GifWriter::Totals& t = writer_.totals();
      std::fprintf(stderr, "lumivo: recorded %llu images, %.2f s, %.1f KB to %s\n",
                   static_cast<unsigned long long>(t.images), static_cast<double>(t.centiseconds) / 100.0,
                   static_cast<double>(t.bytes) / 1024.0, path_.c_str());
    } else {
      std::fprintf(stderr, "lumivo: %s\n", error_.c_str());
    }
  }
  shown_.finish(status);
}

}  // namespace machine
