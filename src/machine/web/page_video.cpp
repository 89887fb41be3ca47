#include "machine/web/page_video.h"

#include <cstdio>
#include <cstring>

#include "machine/web/page_bridge.h"

namespace machine::web {
namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 200;
}  // namespace

PageVideo::PageVideo() : indices_(size_t(kWidth) * kHeight), rgba_(size_t(kWidth) * kHeight) {}

void PageVideo::giveUntil(int64_t until) {
  if (!havePicture_ || until <= given_) return;
  for (size_t i = 0; i < rgba_.size(); ++i) {
    const uint8_t* colour = palette_ + indices_[i] * 3;
    rgba_[i] = uint32_t(colour[0]) | uint32_t(colour[1]) << 8 | uint32_t(colour[2]) << 16 | 0xff000000u;
  }
  giveVideoFrames(rgba_.data(), kWidth, kHeight, double(given_), double(until - given_));
  given_ = until;
}

void PageVideo::show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) {
  if (!open_) return;
  // A later picture in the same refresh replaces the one held.
  giveUntil(frames_.show(micros));
  std::memcpy(indices_.data(), pixels, indices_.size());
  std::memcpy(palette_, palette, sizeof palette_);
  havePicture_ = true;
}

void PageVideo::pause(uint64_t micros) {
  if (!open_) return;
  const int64_t until = frames_.pause(micros);
  if (until >= 0) giveUntil(until);
}

bool PageVideo::close(uint64_t micros, std::string& /*error*/) {
  if (!open_) return true;
  const int64_t until = frames_.end(micros);
  if (until >= 0) giveUntil(until);
  open_ = false;
  endVideo(double(given_));
  return true;
}

void PageVideo::discard() {
  if (!open_) return;
  open_ = false;
  endVideo(-1);
}

std::string PageVideo::summary() const {
  char text[96];
  std::snprintf(text, sizeof text, "%lld frames at %d per second, %.2f s", static_cast<long long>(given_),
                RefreshFrames::kPerSecond, double(given_) / RefreshFrames::kPerSecond);
  return text;
}

}  // namespace machine::web
