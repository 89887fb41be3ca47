// Where the window was when the last run ended (its position and size when not
// fullscreen, and whether it was fullscreen), kept in a small state file so that the
// next run opens it there.
#pragma once
#include <optional>
#include <string>

namespace machine::window {

struct WindowPlace {
  int x = 0, y = 0;           // the top left, in the desktop's coordinates
  int width = 0, height = 0;  // in screen coordinates
  bool fullscreen = false;
  bool operator==(const WindowPlace&) const = default;
};

// $XDG_STATE_HOME/lumivo/window, else ~/.local/state/lumivo/window; empty when neither is set.
std::string windowPlaceFile();

// "position X Y", "size W H", "fullscreen yes|no", a line each; nothing for text that is not that.
std::string formatWindowPlace(const WindowPlace& place);
std::optional<WindowPlace> parseWindowPlace(const std::string& text);

// Nothing unless the path is a regular file of a few KB (never a FIFO waited on, a device read).
std::optional<WindowPlace> readWindowPlace(const std::string& path);
// Best effort: a place that cannot be kept only means the next window opens where it would anyway.
void writeWindowPlace(const std::string& path, const WindowPlace& place);

}  // namespace machine::window
