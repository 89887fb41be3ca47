// An animated GIF of an indexed screen, written as the screen changes: each
// picture the screen shows becomes one image of the file, holding only the
// rectangle that differs from what a viewer already shows, with a local colour
// table where its palette is not the global one, and a delay that is the time
// the picture stayed on the screen.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/recording/output_file.h"

struct GifFileType;

namespace machine {

class GifWriter {
 public:
  struct Settings {
    int width = 320;
    int height = 200;
    // The shortest delay written, in centiseconds (1 or more). A picture shown for less is
    // replaced by the next one, its time carried over; only the last picture before a pause
    // may get 1. Viewers (every web browser) show delays of 0 and 1 as 10, so 2 is the
    // shortest that plays at the right speed everywhere.
    int minimumDelay = 2;
    // The global colour table is the first palette shared by this many written images in a
    // row (they wait in memory until then); every other palette goes in a local table.
    int paletteSettle = 16;
    // The logical screen's pixel aspect ratio: (pixel width / height) x 64 - 15, 0 for none.
    uint8_t aspectByte = 0;
  };

  struct Totals {
    uint64_t images = 0;       // images in the file
    uint64_t localTables = 0;  // of those, images with their own colour table
    uint64_t centiseconds = 0;
    uint64_t bytes = 0;  // the file's size, once closed
  };

  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Starts the file (output_file.h: it takes the path's place only once complete);
  // nothing is written before the first images.
  bool open(const std::string& path, const Settings& settings, std::string& error);
  bool isOpen() const { return file_ != nullptr; }

  // From `micros` on the screen shows these width x height indices through this palette
  // (256 entries of 8-bit red, green, blue). Times never go back. The same picture again
  // only lengthens the time it is shown.
  void show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros);
  // From `micros` on nothing is recorded (the screen shows something else) until the next
  // show; the time in between is left out of the recording.
  void pause(uint64_t micros);
  // Ends the last picture at `micros` and completes the file.
  bool close(uint64_t micros, std::string& error);
  // Drops the file: whatever the path held stays as it was.
  void discard();

  const Totals& totals() const { return totals_; }

 private:
  using Palette = std::array<uint8_t, 768>;
  struct Picture {
    std::vector<uint8_t> pixels;
    Palette palette{};
  };
  struct Waiting {
    Picture picture;
    uint32_t delay;
  };

  uint64_t centisecondsAt(uint64_t micros) const;
  void end(uint32_t delay);
  void chooseGlobalPalette(bool closing);
  void writeHeader();
  void writeImage(const Picture& picture, uint32_t delay);
  void fail(const char* what);

  Settings settings_;
  std::string path_;
  OutputFile output_;
  GifFileType* file_ = nullptr;
  std::string error_;

  bool started_ = false;
  uint64_t origin_ = 0;        // micros of the first picture
  uint64_t pausedMicros_ = 0;  // time left out by pauses
  bool paused_ = false;
  uint64_t pauseStart_ = 0;
  uint64_t writtenCentiseconds_ = 0;  // the delays given out so far

  bool showing_ = false;
  Picture shown_;  // on the screen now, not yet written

  bool headerWritten_ = false;
  Palette global_{};
  std::vector<Waiting> waiting_;  // images before the global palette is known

  // What a viewer shows after the images written so far: the index of every pixel and the
  // colour it was drawn in (a later palette does not change pixels already drawn).
  bool canvasValid_ = false;
  std::vector<uint8_t> canvasIndex_;
  std::vector<uint8_t> canvasColour_;
  std::vector<uint8_t> row_;

  Totals totals_;
};

// The pixel aspect byte of GIF's logical screen for pixels `across` wide and `down` high.
uint8_t gifAspectByte(int across, int down);

}  // namespace machine
