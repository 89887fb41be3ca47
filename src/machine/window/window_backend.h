// The window backend: the emulated PC's screen in an SDL2 window, keys from the
// window, real time paced to the VGA's 70 Hz refresh.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/backend/capture_shape.h"
#include "machine/backend/pause_control.h"
#include "machine/backend/quit_protocol.h"
#include "machine/backend/serving_clock.h"
#include "machine/pc/backend_interface.h"
#include "machine/window/present_log.h"
#include "machine/window/present_schedule.h"
#include "machine/window/screen_view.h"

namespace machine {

struct WindowSettings {
  window::ViewSettings view;
  bool paced = true;  // one pass of the frame loop per 70 Hz refresh; else as fast as it goes
  std::string placeFile;  // where the window's place is kept when it closes; empty: nowhere
  std::filesystem::path screenshotFolder;  // F12's
  CaptureShape screenshotShape = kFourThreeCapture;
  // F12 writes one shot in each of these looks (look.h; raw: in screenshotShape).
  std::vector<Look> screenshotLooks{Look::Raw};
  int refreshRateHz = 0;  // the display's refresh rate; 0: what the display says, else 60
  std::filesystem::path presentLog;  // a line per picture shown (time, pass); empty: none
};

// Whether a window can be opened here: a display is named (DISPLAY or WAYLAND_DISPLAY)
// and SDL's video starts on it with a real video driver.
bool windowDisplayAvailable();

class WindowBackend : public Backend {
 public:
  // Starts SDL's video and opens the window; on failure returns null and says why.
  static std::unique_ptr<WindowBackend> open(const WindowSettings& settings, std::string& error);
  ~WindowBackend() override;

  // The clock to attach with this backend: real time, serving the window while it waits.
  Clock& clock() { return clock_; }

  void loopPass() override;
  void waitForKey() override;
  void textPrinted() override;
  void finish(int status) override;

  // A file dropped onto the window ends the run as Esc would (at once where the program
  // waits for a key, its waits skipped) and keeps the window for the next run: the
  // file, once the run has ended; nothing when none was dropped or a quit came as well.
  std::optional<std::string> takeDroppedFile();
  void setTitle(const std::string& title);

 private:
  explicit WindowBackend(const WindowSettings& settings);

  uint64_t serve();
  void pollEvents();
  void handleEvent(const SDL_Event& event);
  void keyPressed(uint8_t code);
  void quitAsked(QuitRequest request);
  void fileDropped(const std::string& path);
  void presentIfDue();
  void present(uint64_t nowMicros);
  bool framesRunPaced(uint64_t nowMicros) const;
  void takeRefreshRate();
  void holdWhilePaused();
  void showLastScreen();
  void release();

  window::ScreenView view_;
  window::PresentSchedule schedule_;
  ServingClock clock_;
  QuitProtocol quit_{clock_};
  PauseControl pause_;
  bool paced_;
  int refreshRateHz_;
  bool virtualVsync_;      // LUMIVO_VIRTUAL_VSYNC: presents wait for a refresh of a display that is not there
  window::PresentLog presentLog_;
  uint64_t passes_ = 0;    // passes of the frame loop seen
  uint64_t lastPassMicros_ = 0;
  std::string placeFile_;
  std::optional<std::string> dropped_;
  bool dropEscQueued_ = false;
  bool loopSeen_ = false;
  std::filesystem::path screenshotFolder_;
  CaptureShape screenshotShape_;
  std::vector<Look> screenshotLooks_;
  bool lingering_ = false;  // the program ended and its last screen is shown
  bool lingerEnded_ = false;
  bool released_ = false;
  uint64_t nextPoll_ = 0;
  // Outside the paced loop, after a present slower than a refresh: no other before as much
  // time again has passed, so that printing text is never all presents (a slow build).
  uint64_t slowPresentRestUntil_ = 0;
};

}  // namespace machine
