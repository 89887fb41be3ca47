// Records the screen to an animated GIF, or to an MP4 video when the file's name ends in
// .mp4: a backend wrapped around the one that shows
// it, passing every hook on. The screen is taken at each point where a person could
// see something new: every pass of the frame loop, every retrace the program waits
// for (fades and style switches), every delay and mode switch. Mode 13h is recorded;
// while the text screen is shown the recording pauses and that time is left out.
#pragma once
#include <string>
#include <vector>

#include "machine/backend/capture_shape.h"
#include "machine/look/look.h"
#include <memory>

#include "machine/pc/backend_interface.h"

#include "machine/recording/picture_writer.h"

namespace machine {

class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(Backend& shown) : shown_(shown) {}

  // minimumDelay: see GifWriter::Settings. fromPass: the recording begins with the frame of
  // this pass of the frame loop (counted from 1); 0 records from the start, fade-in and all.
  // shape: raw 320 x 200, or 4:3 (capture_shape.h); an MP4 is always 4:3, 1280 x 960 unless
  // another 4:3 size is asked for. look: raw as the shape says; any other the screen in
  // that look (look.h) at the shape's size, 4:3 by default. A GIF holds 256 colours, so
  // the crt look is an MP4's only.
  bool open(const std::string& path, int minimumDelay, uint64_t fromPass, const CaptureShape& shape, std::string& error,
            Look look = Look::Raw);
  // Records the raw 320 x 200 screen into a writer of the caller's (the page's video);
  // `name` is what the messages call it.
  void open(std::unique_ptr<PictureWriter> writer, const std::string& name, uint64_t fromPass);

  void loopPass() override;
  void waitForKey() override { shown_.waitForKey(); }
  void retraceBegan() override;
  void screenHeld() override;
  void textPrinted() override { shown_.textPrinted(); }
  // Completes the file and says on standard error what it holds; a file that cannot be
  // completed makes the run end with status 2. After a program that failed (status not 0)
  // the recording is dropped and the path keeps what it had; so it is, with status 2, when
  // the run ended before the pass the recording was to begin with.
  void finish(int status) override;

  const std::string& path() const { return path_; }
  bool failed() const { return !error_.empty(); }

 private:
  void capture();

  Backend& shown_;
  std::unique_ptr<PictureWriter> writer_;
  std::string path_;
  std::string error_;
  uint64_t fromPass_ = 0;
  uint64_t passes_ = 0;
  bool recorded_ = false;  // a picture was handed to the writer
  uint64_t lastGraphicsMicros_ = 0;
  uint64_t paletteVersion_ = UINT64_MAX;
  uint8_t palette_[768] = {};
  PixelSize size_{320, 200};
  std::vector<uint8_t> scaled_;  // the picture in the recording's shape, when not raw
  bool square_ = false;          // a GIF in the square look: scaled_ holds it, with black bars
};

}  // namespace machine
