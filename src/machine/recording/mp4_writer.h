// An MP4 video (H.264 through FFmpeg's libraries) of an indexed screen: one frame for
// every 70 Hz refresh of the emulated clock, each the picture the screen showed in it,
// so the file plays at the true speed; time while paused is left out. The file is
// written beside its name and takes it only when complete (output_file.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "machine/look/look.h"
#include "machine/recording/picture_writer.h"

namespace machine {

class Mp4Writer : public PictureWriter {
 public:
  Mp4Writer();
  ~Mp4Writer() override;
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // width and height are even. Fails with a clear reason when FFmpeg has no H.264 encoder.
  // In the crt and square looks show() takes the 320 x 200 screen, and each frame written
  // is the look drawn at width x height (look_image.h), only when a frame needs it; in any
  // other, the pixels are already at width x height.
  bool open(const std::string& path, int width, int height, std::string& error, Look look = Look::Sharp);

  bool isOpen() const override;
  void show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) override;
  void pause(uint64_t micros) override;
  bool close(uint64_t micros, std::string& error) override;
  void discard() override;
  std::string summary() const override;

  uint64_t frames() const;

 private:
  struct Codec;
  std::unique_ptr<Codec> codec_;
};

// Whether this build can write MP4 files.
bool mp4Available();

}  // namespace machine
