// The window and what it shows: what a person sees of the machine (seen_screen.h),
// uploaded when it changed and drawn sharp onto the 4:3 area of the window at its real
// pixel size, with black bars around: the picture or the text screen, the text over
// the picture, the host's panel over both; the host's view, when there is one, beside
// them in the right half of the window.
#pragma once
#include <SDL.h>

#include <optional>
#include <string>

#include "machine/window/letterbox.h"
#include "machine/window/screen_layer.h"
#include "machine/window/screen_changes.h"
#include "machine/window/window_place.h"

namespace machine::window {

struct ViewSettings {
  int scale = 0;  // starting size as a multiple of 320 x 240; 0: the largest that fits the desktop well
  bool fullscreen = false;
  std::optional<WindowPlace> place;  // where the last window was; used when neither of the above is asked for
};

class ScreenView {
 public:
  ScreenView() = default;
  ScreenView(const ScreenView&) = delete;
  ScreenView& operator=(const ScreenView&) = delete;
  ~ScreenView() { close(); }

  // SDL's video must be initialised; on failure says why.
  bool open(const ViewSettings& settings, std::string& error);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  // Draws the window again if the machine's screen changed since it was last drawn, or
  // the window needs it (resized, uncovered); returns whether it drew.
  bool refresh(uint64_t micros);

  // Events about the window itself.
  void windowEvent(const SDL_WindowEvent& event);
  void renderTargetsLost();  // the intermediate's contents are gone
  void texturesLost();       // every texture is gone
  void toggleFullscreen();
  void setTitle(const char* title);
  int refreshRateHz() const { return refreshRateHz_; }
  // Whether drawing ends at the display's refresh that shows the picture (vsync).
  bool presentsWaitForRefresh() const { return waitForSwap_ != nullptr; }
  // Where the window is: its place when last not fullscreen, and whether it is fullscreen now.
  WindowPlace place() const;
  // The picture's pixel (mode 13h) under a point of the window, in window coordinates;
  // false outside the picture or in text mode.
  bool picturePixelAt(int windowX, int windowY, int& x, int& y) const;

 private:
  // The window and its renderer at this place; empty, or why not.
  std::string openAt(int x, int y, int width, int height);
  void upload(uint64_t micros);
  void draw();
  void readRefreshRate();
  void noteWindowedPlace();
  void setFullscreen(bool on);
  // Where the picture goes in a renderer output of this size.
  Rect pictureArea(int width, int height) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  ScreenLayer base_{false};     // the picture, or the text screen
  ScreenLayer textOver_{true};  // the text printed in mode 13h
  ScreenLayer panel_{true};     // the host's panel
  ScreenLayer hostView_{false};  // the host's view, beside the picture
  Size maxTexture_;
  bool targetsSupported_ = false;
  bool redrawWanted_ = true;
  bool showsPicture_ = false;  // the base layer holds the picture, not the text screen
  bool uploadWanted_ = true;
  int refreshRateHz_ = 0;
  void (*waitForSwap_)() = nullptr;  // glFinish of the renderer's GL, when it presents on vsync
  WindowPlace windowed_;  // the position and size the window has when not fullscreen
  // Fullscreen made by hand where no window manager answers SDL's request: the window
  // without border over the whole display.
  bool fullscreenByHand_ = false;
  ScreenChanges changes_;
};

}  // namespace machine::window
