/*
 * Turns a timed sequence of indexed screens into the images of an animated GIF. show() only holds
 * a picture; its duration is known once a different one arrives or pause() or close() is called,
 * and end() then passes it on. Until the header is out, end() queues pictures in waiting_ so that
 * chooseGlobalPalette() can pick the shared colour table; afterwards they go straight to
 * writeImage(). That method writes the rectangle that changed and updates the canvas arrays,
 * against which the next image is compared. The first failure stays in error_, stops later images
 * and is reported by close().
 */
#include "machine/recording/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace machine {
namespace {

constexpr uint32_t kLongestDelay = 65535;  // a GIF delay is 16 bits of centiseconds
constexpr size_t kMostWaiting = 256;       // images held back while no palette settles (16 MB)

uint32_t packed(const uint8_t* rgb) { return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]; }

// giflib calls this for its output, with the stream given to EGifOpen() in UserData. A count
// smaller than the one asked for is how giflib learns that a write failed.
int writeOut(GifFileType* gif, const GifByteType* bytes, int count) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(count), static_cast<FILE*>(gif->UserData)));
}

}  // namespace

// Solves (b + 15) / 64 = across / down for b, where down / 2 rounds to the nearest whole number.
// For 5 by 6: (320 - 90 + 3) / 6 = 38, a ratio of 53 / 64 or about 0.83. down must not be 0.
uint8_t gifAspectByte(int across, int down) {
  // The byte b stands for a pixel (b + 15) / 64 as wide as it is high.
  const int byte = (64 * across - 15 * down + down / 2) / down;
  // The lower limit is 1 because 0 in this field means that no ratio is given.
  return static_cast<uint8_t>(std::clamp(byte, 1, 255));
}

GifWriter::~GifWriter() { discard(); }

void GifWriter::discard() {
  // giflib writes its closing byte through the stream here, so this comes before output_ closes
  // that stream.
  if (file_) EGifCloseFile(file_, nullptr);
  file_ = nullptr;
  output_.discard();
}

bool GifWriter::open(const std::string& path, const Settings& settings, std::string& error) {
  settings_ = settings;
  // With a minimum of 0, show() would also write pictures that lasted no measurable time.
  settings_.minimumDelay = std::max(settings_.minimumDelay, 1);
  settings_.paletteSettle = std::max(settings_.paletteSettle, 1);
  path_ = path;
  if (!output_.open(path, error)) return false;
  int code = 0;
  file_ = EGifOpen(output_.stream(), writeOut, &code);
  if (!file_) {
    const char* why = GifErrorString(code);
    error = "cannot write '" + path + "': " + (why ? why : "unknown error");
    output_.discard();
    return false;
  }
  const size_t size = size_t(settings_.width) * settings_.height;
  canvasIndex_.assign(size, 0);
  canvasColour_.assign(size * 3, 0);
  row_.resize(settings_.width);
  return true;
}

// Rounds to the nearest centisecond of recorded time, pauses excluded. Pictures that change every
// 14286 micros end at 1, 3 and 4 centiseconds, which gives delays of 1, 2 and 1. A time before the
// origin gives 0 rather than wrapping around.
uint64_t GifWriter::centisecondsAt(uint64_t micros) const {
  const uint64_t recorded = micros > origin_ + pausedMicros_ ? micros - origin_ - pausedMicros_ : 0;
  return (recorded + 5000) / 10000;
}

void GifWriter::show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) {
  if (!file_ || !error_.empty()) return;
  if (!started_) {
    started_ = true;
    origin_ = micros;
  }
  if (paused_) {
    // The length of a pause is known only now; adding it here keeps it out of every later
    // centisecondsAt().
    pausedMicros_ += micros - pauseStart_;
    paused_ = false;
  }
  const size_t size = size_t(settings_.width) * settings_.height;
  if (showing_ && std::memcmp(shown_.pixels.data(), pixels, size) == 0 &&
      std::memcmp(shown_.palette.data(), palette, shown_.palette.size()) == 0)
    return;
  if (showing_) {
    // Delays are rounded from the total time, so the rounding never adds up.
    const uint64_t at = centisecondsAt(micros);
    const uint64_t delay = at > writtenCentiseconds_ ? at - writtenCentiseconds_ : 0;
    // A picture that was too brief is not ended, and writtenCentiseconds_ stays put, so its
    // successor inherits the time. With a minimum of 2, A at 0 ms, B at 10 ms and C at 30 ms drop
    // A and give B a delay of 3.
    if (delay >= uint64_t(settings_.minimumDelay)) end(static_cast<uint32_t>(std::min<uint64_t>(delay, UINT32_MAX)));
  }
  shown_.pixels.assign(pixels, pixels + size);
  std::memcpy(shown_.palette.data(), palette, shown_.palette.size());
  showing_ = true;
}

void GifWriter::pause(uint64_t micros) {
  if (!file_ || !started_ || paused_) return;
  if (showing_ && error_.empty()) {
    const uint64_t at = centisecondsAt(micros);
    const uint64_t delay = at > writtenCentiseconds_ ? at - writtenCentiseconds_ : 0;
    // No following picture can take over the time here, so even the briefest one is written with
    // at least 1. That can put writtenCentiseconds_ ahead of the clock, which is why the
    // subtractions test at > writtenCentiseconds_ first.
    end(static_cast<uint32_t>(std::clamp<uint64_t>(delay, 1, UINT32_MAX)));
  }
  // The next show() then starts a new picture even if it is identical to the one just ended.
  showing_ = false;
  paused_ = true;
  pauseStart_ = micros;
}

bool GifWriter::close(uint64_t micros, std::string& error) {
  if (!file_) {
    error = "the recording was not open";
    return false;
  }
  pause(micros);
  // A short recording can end while its pictures still wait for a palette to settle; they are
  // written now.
  if (error_.empty() && !headerWritten_) {
    if (waiting_.empty()) {
      // Nothing was recorded (the screen never left text mode): one black picture.
      shown_.pixels.assign(size_t(settings_.width) * settings_.height, 0);
      shown_.palette.fill(0);
      waiting_.push_back({shown_, 0});
    }
    chooseGlobalPalette(true);
  }
  int code = 0;
  if (EGifCloseFile(file_, &code) == GIF_ERROR && error_.empty()) {
    const char* why = GifErrorString(code);
    error_ = std::string("cannot complete the file: ") + (why ? why : "unknown error");
  }
  file_ = nullptr;
  std::string completing;
  // commit() runs only when no step failed. The discard() after it finds nothing to do on success
  // and otherwise removes the temporary file.
  if (error_.empty() && !output_.commit(completing)) error_ = "cannot complete the file: " + completing;
  output_.discard();
  if (!error_.empty()) {
    error = "recording '" + path_ + "': " + error_;
    return false;
  }
  std::error_code ignored;
  totals_.bytes = std::filesystem::file_size(path_, ignored);
  return true;
}

void GifWriter::end(uint32_t delay) {
  writtenCentiseconds_ += delay;
  totals_.centiseconds += delay;
  if (headerWritten_) {
    writeImage(shown_, delay);
    return;
  }
  // The queue gets a copy, since show() overwrites shown_ next.
  waiting_.push_back({shown_, delay});
  chooseGlobalPalette(false);
}

// Looks for one palette shared by the newest `settle` waiting images. With settle at 3, palettes A
// B B keep waiting; another B makes B global, and all four images are written, A with a local
// table.
void GifWriter::chooseGlobalPalette(bool closing) {
  const size_t settle = size_t(settings_.paletteSettle);
  const size_t count = waiting_.size();
  bool settled = count >= settle;
  // The min() keeps the unsigned start index from wrapping when fewer than `settle` images wait.
  for (size_t i = count - std::min(count, settle); settled && i < count; ++i)
    settled = waiting_[i].picture.palette == waiting_.back().picture.palette;
  if (!settled && !closing && count < kMostWaiting) return;
  // When closing or a full queue forces the choice, the newest palette is taken. The queue must
  // not be empty here, which is why close() adds a black picture first.
  global_ = waiting_.back().picture.palette;
  writeHeader();
  for (const Waiting& w : waiting_) writeImage(w.picture, w.delay);
  waiting_.clear();
  waiting_.shrink_to_fit();
}

void GifWriter::fail(const char* what) {
  if (!error_.empty()) return;
  const char* why = GifErrorString(file_->Error);
  error_ = std::string(what) + ": " + (why ? why : "unknown error");
}

void GifWriter::writeHeader() {
  // Set before anything is written, so a header that fails is not tried again by close().
  headerWritten_ = true;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {global_[i * 3], global_[i * 3 + 1], global_[i * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // Transparency, delays and the loop extension need GIF89a, and the version goes out with the
  // screen descriptor, so it is set first.
  EGifSetGifVersion(file_, true);
  file_->AspectByte = settings_.aspectByte;
  const int written = EGifPutScreenDesc(file_, settings_.width, settings_.height, 8, 0, map);
  GifFreeMapObject(map);
  if (written == GIF_ERROR) return fail("cannot write the screen descriptor");
  // Play on in a loop: the Netscape application extension with a loop count of 0.
  static const GifByteType kNetscape[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, 11, kNetscape) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, 3, kLoopForever) == GIF_ERROR || EGifPutExtensionTrailer(file_) == GIF_ERROR)
    fail("cannot write the loop extension");
}

void GifWriter::writeImage(const Picture& picture, uint32_t delay) {
  if (!error_.empty()) return;
  const int width = settings_.width;
  const int height = settings_.height;
  uint32_t colour[256];
  for (int i = 0; i < 256; ++i) colour[i] = packed(&picture.palette[i * 3]);

  // A pixel is unchanged when a viewer already shows its index in its colour; the image
  // covers the rectangle around the others.
  int left = width, top = height, right = -1, bottom = -1;
  bool used[256] = {};
  for (int y = 0; y < height; ++y) {
    const size_t rowStart = size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const size_t at = rowStart + x;
      const uint8_t index = picture.pixels[at];
      // Both index and colour must match: the same index under a new palette looks different.
      // Before the first image canvasValid_ is false, so that image covers the whole screen.
      if (canvasValid_ && canvasIndex_[at] == index && packed(&canvasColour_[at * 3]) == colour[index]) continue;
      used[index] = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const bool unchanged = right < 0;
  // An image needs at least one pixel, so a picture that changes nothing becomes a single
  // transparent pixel that only carries the delay.
  if (unchanged) left = right = top = bottom = 0;

  // Unchanged pixels inside the rectangle are left transparent, with an index no changed
  // pixel uses: long runs of one code compress well.
  int transparent = NO_TRANSPARENT_COLOR;
  if (unchanged) {
    transparent = picture.pixels[0];
  } else {
    // If changed pixels use all 256 indices, none is free and unchanged pixels are written with
    // their own index, which draws the same colour again.
    for (int i = 0; i < 256 && transparent == NO_TRANSPARENT_COLOR; ++i)
      if (!used[i]) transparent = i;
  }

  uint32_t rest = delay;
  const bool local = picture.palette != global_;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
  ColorMapObject* map = local && !unchanged ? GifMakeMapObject(256, colours) : nullptr;

  GraphicsControlBlock control{};
  // Each image stays in place under the next one; the canvas arrays depend on this.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(std::min(rest, kLongestDelay));
  control.TransparentColor = transparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  // giflib 5.2.1 drops the previous image's local table without freeing it when the next
  // image has none.
  if (!map && file_->Image.ColorMap) {
    GifFreeMapObject(file_->Image.ColorMap);
    file_->Image.ColorMap = nullptr;
  }
  bool ok = EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
            EGifPutImageDesc(file_, left, top, w, h, false, map) != GIF_ERROR;
  if (map) GifFreeMapObject(map);
  for (int y = top; ok && y <= bottom; ++y) {
    const size_t rowStart = size_t(y) * width;
    for (int x = left; x <= right; ++x) {
      const size_t at = rowStart + x;
      const uint8_t index = picture.pixels[at];
      // Repeats the test of the first pass, which works because a pixel's canvas entry is updated
      // only after its own test.
      const bool same =
          unchanged || (canvasValid_ && canvasIndex_[at] == index && packed(&canvasColour_[at * 3]) == colour[index]);
      row_[x - left] = same && transparent != NO_TRANSPARENT_COLOR ? static_cast<uint8_t>(transparent) : index;
      if (!same) {
        canvasIndex_[at] = index;
        std::memcpy(&canvasColour_[at * 3], &picture.palette[index * 3], 3);
      }
    }
    ok = EGifPutLine(file_, row_.data(), w) != GIF_ERROR;
  }
  if (!ok) return fail("cannot write an image");
  canvasValid_ = true;
  ++totals_.images;
  if (map) ++totals_.localTables;

  // A delay beyond 16 bits goes on in images that change nothing.
  rest -= std::min(rest, kLongestDelay);
  // A delay of 70000 is written as 65535 and then 4465; the second call finds the canvas equal to
  // the picture and writes one transparent pixel.
  if (rest > 0) writeImage(picture, rest);
}

}  // namespace machine
