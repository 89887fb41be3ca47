// What a recording writes the screen to: an animated GIF or an MP4 video. Each is
// told, in emulated time, which picture the screen shows from when, and when the
// recording pauses (the text screen) and ends.
#pragma once
#include <cstdint>
#include <string>

namespace machine {

class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  virtual bool isOpen() const = 0;
  // width x height indices (the writer's size) through 256 colours of 8-bit red, green, blue.
  virtual void show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) = 0;
  virtual void pause(uint64_t micros) = 0;
  virtual bool close(uint64_t micros, std::string& error) = 0;
  // After a failed program: the path keeps what it had, where the writer can promise it
  // (a GIF is written beside it and renamed into place only by close); otherwise closed.
  virtual void discard() {
    std::string ignored;
    close(0, ignored);
  }
  // What the file holds, for the message at the end: "987 images, 27.70 s, 5164.7 KB".
  virtual std::string summary() const = 0;
};

}  // namespace machine
