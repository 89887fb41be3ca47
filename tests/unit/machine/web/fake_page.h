// A page for the web backend to run in without a browser: its clock moves only when
// the program waits (and by a small step each time it is read, as a spinning program
// sees it move), animation frames come at a set rate, and everything the program hands
// the page is kept for the test to look at. While the program waits for the person the
// frames go on without it, and it wakes when a key or a request comes with one, or at the
// time it gave.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace fake_page {

struct Page {
  double millis = 0;
  double millisPerRead = 0.001;
  double frameMillis = 1000.0 / 60;
  double lateFrameMillis = 0;  // the next animation frame comes this much later (a hidden tab)
  double hiddenMillis = 0;     // the tab is hidden this long from the start of the next wait for the person
  unsigned frames = 0;
  unsigned wakes = 0;                // the program's waits for the person that ended
  std::vector<double> wakeMillis;    // when each of them ended
  unsigned crtChosenAtFrame = 0;     // when set, the crt look is chosen when this frame comes
  unsigned tasks = 0;  // zero-delay yields
  std::vector<double> timers;  // the delays the program slept for
  std::deque<int> keys;
  std::deque<std::pair<unsigned, int>> keysAtFrame;  // a key typed when that frame comes
  unsigned pictures = 0;
  int pictureWidth = 0;
  int pictureHeight = 0;
  std::vector<uint32_t> lastPicture;
  bool showsCrt = false;       // the page's look
  unsigned glows = 0;          // glows handed over
  std::vector<uint32_t> lastGlow;
  std::vector<std::string> shots;
  std::string state;
  int status = -1;
  bool screenshotWanted = false;
  struct Screenshot {
    int width = 0, height = 0, paletteSize = 0;
    uint32_t perUnitX = 0, perUnitY = 0;
    std::vector<uint8_t> pixels, palette;
  };
  std::vector<Screenshot> screenshots;  // what the program gave for the Screenshot button
  std::vector<std::string> activities;  // what the program said it does, in order
  unsigned loopPasses = 0;
  std::optional<std::string> restartWanted;  // the folder of an imported set
  unsigned restartAtFrame = 0;               // when set, restartWanted is asked for when this frame comes
  std::string restartAtFrameFolder;
  bool restartAwaited = false;  // the program said it waits for a request, and has not taken one since
  unsigned restartAwaitedCalls = 0;
};

Page& page();
void resetPage();

}  // namespace fake_page
