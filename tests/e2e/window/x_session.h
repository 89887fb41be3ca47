// A virtual X display for the window tests, and what a person would do on it: find
// the window, type keys and click (xdotool), look at it, resize it, close it, drop a file on it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/processes.h"

// The environment of a window program under the leak checker: the system libraries
// below SDL (D-Bus, Mesa's GL, Xlib) keep some memory to the end.
const std::vector<std::string>& windowLeakCheckSettings();

// An Xvfb server on a display number it finds free itself.
class VirtualDisplay {
 public:
  VirtualDisplay();
  bool ready() const { return server_ != nullptr; }
  const std::string& name() const { return name_; }  // ":93"
  std::string environment() const { return "DISPLAY=" + name_; }

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::string name_;
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue per pixel, row after row
};

// A connection to the display, for looking at windows and closing them as a window manager would.
class XSession {
 public:
  explicit XSession(const std::string& display);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // The visible window whose title begins with this, waited for; 0 when none appeared.
  unsigned long waitForWindow(const std::string& title, int timeoutSeconds);
  // Gives the window the keyboard, then types the keys (xdotool names: x, space, F12, Escape).
  bool keys(unsigned long window, const std::vector<std::string>& names);
  // A click of the left button at a point of the window.
  bool click(unsigned long window, int x, int y);
  RgbImage capture(unsigned long window);
  void resize(unsigned long window, int width, int height);  // moved to the top left of the screen
  void moveResize(unsigned long window, int x, int y, int width, int height);
  // The window's top left on the screen; false when it cannot be told.
  bool origin(unsigned long window, int& x, int& y);
  // Whether a window manager has said so on the root window (_NET_SUPPORTING_WM_CHECK).
  bool windowManagerAnnounced();
  // WM_DELETE_WINDOW, what the close button of a window manager sends.
  void close(unsigned long window);
  // Drags the file onto the window's middle and drops it there (XDND, as a file manager does);
  // true once the window said it has taken the drop.
  bool dropFile(unsigned long window, const std::string& path, int timeoutMs);
  // The window's title (WM_NAME).
  std::string title(unsigned long window);

 private:
  std::string displayName_;
  void* display_ = nullptr;
};
