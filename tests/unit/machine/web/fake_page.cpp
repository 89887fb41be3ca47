/*
 * Carries out the page bridge's calls on one shared Page record, which a test fills in beforehand
 * and looks at afterwards. Waits move its clock, and those that pass animation frames go through
 * nextFrame, which delivers the keys and requests planned for a frame. The take functions then
 * hand these to the program and remove them. The record outlives a test, so resetPage has to come
 * before each new run.
 */
#include "fake_page.h"

#include <cmath>

#include "machine/web/page_bridge.h"
#include "machine/web/page_restart.h"

namespace fake_page {

Page& page() {
  static Page p;
  return p;
}

void resetPage() { page() = Page{}; }

}  // namespace fake_page

namespace machine::web {

using fake_page::page;

double pageMillis() {
  // Moves on before it returns, so a loop that spins on the clock comes to an end.
  page().millis += page().millisPerRead;
  return page().millis;
}

namespace {

// The time of the first animation frame after `millis`; one at `millis` has come (to a
// rounding error of the division) already.
double frameAfter(double millis) {
  const double frameMillis = page().frameMillis;
  // With frames of 20 ms, 45 gives 60. A clock at 39.9999999999 also gives 60, not a second frame
  // at 40.
  return (std::floor(millis / frameMillis + 1e-9) + 1) * frameMillis;
}

// The next animation frame and what comes with it; whether anything did.
bool nextFrame() {
  auto& p = page();
  const double next = frameAfter(p.millis) + p.lateFrameMillis;
  p.lateFrameMillis = 0;
  p.millis = next;
  ++p.frames;
  bool came = false;
  // "At or before" lets a frame number already passed still take effect at the next frame; the 0
  // set below makes it happen once.
  if (p.restartAtFrame != 0 && p.restartAtFrame <= p.frames) {
    p.restartWanted = p.restartAtFrameFolder;
    p.restartAtFrame = 0;
    came = true;
  }
  if (p.crtChosenAtFrame != 0 && p.crtChosenAtFrame <= p.frames) {
    p.showsCrt = true;
    p.crtChosenAtFrame = 0;
    came = true;
  }
  // Looks only at the front, so the keys must be listed by rising frame number.
  while (!p.keysAtFrame.empty() && p.keysAtFrame.front().first <= p.frames) {
    p.keys.push_back(p.keysAtFrame.front().second);
    p.keysAtFrame.pop_front();
    came = true;
  }
  return came;
}

}  // namespace

double awaitAnimationFrame() {
  nextFrame();
  return page().millis;
}

double awaitPageEvent(double millis) {
  auto& p = page();
  const double hidden = p.hiddenMillis;
  p.hiddenMillis = 0;
  p.millis += hidden;  // no frames, no timers and nothing from the person meanwhile
  // A negative time means no limit: then only something planned for a frame ends the loop, and
  // keys already queued do not.
  const double due = millis >= 0 ? p.millis + millis : INFINITY;
  for (;;) {
    const double frame = frameAfter(p.millis);
    // From 0 with 60 Hz and a due time of 40, the frames at 16.7 and 33.3 pass, and the wait ends
    // at 40, before the one at 50.
    if (due < frame) {
      p.millis = due;
      break;
    }
    if (nextFrame()) break;
  }
  ++p.wakes;
  p.wakeMillis.push_back(p.millis);
  return hidden;
}

void awaitNextTask() { ++page().tasks; }

void awaitMillis(double millis) {
  page().timers.push_back(millis);
  page().millis += millis;
}

unsigned animationFramesSeen() { return page().frames; }

int takePageKey() {
  if (page().keys.empty()) return -1;
  const int code = page().keys.front();
  page().keys.pop_front();
  return code;
}

void showPicture(const uint32_t* rgba, int width, int height) {
  auto& p = page();
  ++p.pictures;
  p.pictureWidth = width;
  p.pictureHeight = height;
  p.lastPicture.assign(rgba, rgba + width * height);
}

bool pageShowsCrt() { return page().showsCrt; }

void showGlow(const uint32_t* rgba, int width, int height) {
  ++page().glows;
  page().lastGlow.assign(rgba, rgba + width * height);
}

void keepShot(const char* name, const uint8_t*, int, int, const uint8_t*, int, uint32_t, uint32_t, const uint8_t*,
              const char*) {
  page().shots.push_back(name);
}

bool screenshotWanted() { return page().screenshotWanted; }

void giveScreenshot(const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize,
                    uint32_t pixelsPerUnitX, uint32_t pixelsPerUnitY) {
  // Cleared here, so one request gets one screenshot.
  page().screenshotWanted = false;
  page().screenshots.push_back({width, height, paletteSize, pixelsPerUnitX, pixelsPerUnitY,
                                std::vector<uint8_t>(pixels, pixels + size_t(width) * size_t(height)),
                                std::vector<uint8_t>(palette, palette + paletteSize * 3)});
}

void offerScreen(const uint8_t*, const uint8_t*) {}

void announceState(const char* state, int status) {
  page().state = state;
  page().status = status;
}

void announceActivity(const char* activity) { page().activities.push_back(activity); }

void countLoopPass() { ++page().loopPasses; }

std::optional<std::string> takeRestartRequest() {
  std::optional<std::string> folder = std::move(page().restartWanted);
  // A moved-from optional still holds a value, so without the reset the same request would be
  // taken again.
  page().restartWanted.reset();
  if (folder) page().restartAwaited = false;
  return folder;
}

void announceRestartAwaited() {
  page().restartAwaited = true;
  ++page().restartAwaitedCalls;
}

}  // namespace machine::web
