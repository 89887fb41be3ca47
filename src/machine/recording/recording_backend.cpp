#include "machine/recording/recording_backend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "machine/recording/gif_writer.h"
#ifndef LUMIVO_GIF_ONLY
#include "machine/recording/mp4_writer.h"
#endif

#include "machine/backend/screen_image.h"
#include "machine/look/look_image.h"

namespace machine {
namespace {
constexpr int kCaptureFailure = 2;
}  // namespace

namespace {

[[maybe_unused]] constexpr PixelSize kVideoSize{1280, 960};  // none in a GIF-only build

// The screen at the largest whole multiple that fits, centred (look_image.h), the bars in
// the palette's darkest colour.
void squareIndexed(const uint8_t* screen, const uint8_t* palette, uint8_t* out, int width, int height) {
  int darkest = 0;
  for (int i = 1; i < 256; ++i)
    if (palette[i * 3] + palette[i * 3 + 1] + palette[i * 3 + 2] <
        palette[darkest * 3] + palette[darkest * 3 + 1] + palette[darkest * 3 + 2])
      darkest = i;
  std::fill(out, out + size_t(width) * size_t(height), uint8_t(darkest));
  const Placement at = squarePlacement(width, height, 320, 200);
  const int scale = at.width / 320;
  for (int y = 0; y < at.height; ++y)
    for (int x = 0; x < at.width; ++x)
      out[size_t(at.y + y) * size_t(width) + size_t(at.x + x)] = screen[size_t(y / scale) * 320 + size_t(x / scale)];
}

bool endsInMp4(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return end == ".mp4";
}

class GifPictures : public PictureWriter {
 public:
  bool open(const std::string& path, const GifWriter::Settings& settings, std::string& error) {
    return gif_.open(path, settings, error);
  }
  bool isOpen() const override { return gif_.isOpen(); }
  void show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) override { gif_.show(pixels, palette, micros); }
  void pause(uint64_t micros) override { gif_.pause(micros); }
  bool close(uint64_t micros, std::string& error) override { return gif_.close(micros, error); }
  void discard() override { gif_.discard(); }
  std::string summary() const override {
    const GifWriter::Totals& t = gif_.totals();
    char text[128];
    std::snprintf(text, sizeof text, "%llu images, %.2f s, %.1f KB", static_cast<unsigned long long>(t.images),
                  static_cast<double>(t.centiseconds) / 100.0, static_cast<double>(t.bytes) / 1024.0);
    return text;
  }

 private:
  GifWriter gif_;
};

}  // namespace

bool RecordingBackend::open(const std::string& path, int minimumDelay, uint64_t fromPass, const CaptureShape& shape,
                            std::string& error, Look look) {
  path_ = path;
  fromPass_ = fromPass;
  if (endsInMp4(path)) {
#ifdef LUMIVO_GIF_ONLY
    // The web page's build: its videos are the browser's own (web/record.js).
    error = "this build records GIFs only, not '" + path + "'";
    return false;
#else
    size_ = shape.raw || shape.width == 0 ? kVideoSize : captureSize(shape, 320, 200);
    if (size_.height % 2 != 0) {
      error = "an MP4's size must be even: " + std::to_string(size_.width) + "x" + std::to_string(size_.height) + " is not";
      return false;
    }
    // The crt and square looks are drawn by the writer, from the screen itself.
    if (look != Look::Crt && look != Look::Square) scaled_.resize(size_t(size_.width) * size_t(size_.height));
    auto video = std::make_unique<Mp4Writer>();
    if (!video->open(path, size_.width, size_.height, error, look)) return false;
    writer_ = std::move(video);
    return true;
#endif
  }
  if (look == Look::Crt) {
    error = "a GIF holds 256 colours, too few for the crt look: record it to a .mp4";
    return false;
  }
  const bool scaled = look != Look::Raw || !shape.raw;
  size_ = look == Look::Raw ? captureSize(shape, 320, 200) : lookCaptureSize(shape, 320, 200);
  if (scaled) scaled_.resize(size_t(size_.width) * size_t(size_.height));
  square_ = look == Look::Square;
  GifWriter::Settings settings;
  settings.width = size_.width;
  settings.height = size_.height;
  settings.minimumDelay = minimumDelay;
  // Mode 13h fills a 4:3 screen: each pixel 5 wide for 6 high; scaled to 4:3 they are square.
  settings.aspectByte = scaled ? 0 : gifAspectByte(5, 6);
  auto gif = std::make_unique<GifPictures>();
  if (!gif->open(path, settings, error)) return false;
  writer_ = std::move(gif);
  return true;
}

void RecordingBackend::open(std::unique_ptr<PictureWriter> writer, const std::string& name, uint64_t fromPass) {
  path_ = name;
  fromPass_ = fromPass;
  size_ = PixelSize{320, 200};
  writer_ = std::move(writer);
}

void RecordingBackend::capture() {
  if (!writer_ || !writer_->isOpen() || passes_ < fromPass_) return;
  const uint64_t now = clock().nowMicros();
  if (videoMode() != kGraphicsMode) {
    // The last look at mode 13h was just before the mode was set (setVideoMode holds the
    // screen first), which is where the picture ended.
    writer_->pause(lastGraphicsMicros_);
    return;
  }
  lastGraphicsMicros_ = now;
  recorded_ = true;
  if (paletteVersion_ != dacVersion()) {
    paletteVersion_ = dacVersion();
    const uint8_t* colours = dac();
    for (int i = 0; i < 768; ++i) palette_[i] = dacTo8Bit(colours[i]);
  }
  if (scaled_.empty()) {
    writer_->show(videoRam, palette_, now);
    return;
  }
  if (square_)
    squareIndexed(videoRam, palette_, scaled_.data(), size_.width, size_.height);
  else
    scaleIndexed(videoRam, 320, 200, scaled_.data(), size_.width, size_.height);
  writer_->show(scaled_.data(), palette_, now);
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
  if (writer_ && writer_->isOpen() && status != 0) {
    // A failed start (or a failed script) records nothing and keeps an earlier file.
    writer_->discard();
    std::fflush(stdout);
    std::fprintf(stderr, "lumivo: nothing recorded to %s: the program ended with status %d\n", path_.c_str(), status);
  } else if (writer_ && writer_->isOpen()) {
    capture();
    std::fflush(stdout);
    if (!recorded_ && fromPass_ > 0) {
      // The run ended before the pass the recording was to begin with. (A run quit at the
      // banner without --record-from still gets its one picture of the blank screen.)
      writer_->discard();
      std::fprintf(stderr, "lumivo: nothing recorded to %s: the run ended before pass %llu of the frame loop (--record-from)\n",
                   path_.c_str(), static_cast<unsigned long long>(fromPass_));
      setFailureStatus(kCaptureFailure);
      shown_.finish(status);
      return;
    }
    if (writer_->close(clock().nowMicros(), error_)) {
      std::fprintf(stderr, "lumivo: recorded %s to %s\n", writer_->summary().c_str(), path_.c_str());
    } else {
      std::fprintf(stderr, "lumivo: %s\n", error_.c_str());
      setFailureStatus(kCaptureFailure);
    }
  }
  shown_.finish(status);
}

}  // namespace machine
