// The page's videos: the recorder's pictures, one frame for every 70 Hz refresh of the
// emulated clock as the native MP4 has them, handed to the page (web/record.js), which
// encodes each frame at its own time with the browser's video encoder. So a recording
// holds every refresh the demo showed, however fast the browser draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/recording/picture_writer.h"
#include "machine/recording/refresh_frames.h"

namespace machine::web {

class PageVideo : public PictureWriter {
 public:
  PageVideo();
  bool isOpen() const override { return open_; }
  // 320 x 200 indices through 256 colours of 8-bit red, green, blue.
  void show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) override;
  void pause(uint64_t micros) override;
  // Hands the page the last frames and tells it the video is complete.
  bool close(uint64_t micros, std::string& error) override;
  // After a failed program the page drops what it has.
  void discard() override;
  std::string summary() const override;

 private:
  void giveUntil(int64_t until);  // the held picture for the refreshes before `until`

  bool open_ = true;
  RefreshFrames frames_;
  std::vector<uint8_t> indices_;
  uint8_t palette_[768] = {};
  std::vector<uint32_t> rgba_;
  bool havePicture_ = false;
  int64_t given_ = 0;  // frames handed to the page
};

}  // namespace machine::web
