#include "machine/window/window_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "machine/backend/interrupt.h"
#include "machine/backend/seen_screen.h"
#include "machine/window/key_translation.h"
#include "machine/window/screenshot_files.h"
#include "machine/window/x_errors.h"

namespace machine {

namespace {

constexpr uint64_t kPollMicros = 1000;            // how often events are taken while frames run
constexpr int kWaitSliceMs = 50;                  // how long a wait for an event may last before Ctrl+C is looked at
constexpr int kAnimationSliceMs = 14;            // the wait between two pictures of an animated view
constexpr uint64_t kLastScreenMicros = 5000000;   // how long the last screen stays when no key ends it
constexpr const char* kFinishedTitle = "Lumivo - finished (a key closes the window)";

bool startVideo() {
  // Ctrl+C is the backend's own business (interrupt.h), and closing the window is a
  // request that the backend answers, not an SDL_QUIT of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  window::dropStaleWakeUpErrors();
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// SDL falls back to drivers that show nothing when no display answers.
bool showsAnything(const char* driver) {
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

int millisUntil(uint64_t from, uint64_t to) {
  return to <= from ? 0 : static_cast<int>(std::min<uint64_t>((to - from + 999) / 1000, kWaitSliceMs));
}

}  // namespace

bool windowDisplayAvailable() {
  if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) return false;
  if (!startVideo()) return false;
  const bool real = showsAnything(SDL_GetCurrentVideoDriver());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

std::unique_ptr<WindowBackend> WindowBackend::open(const WindowSettings& settings, std::string& error) {
  if (!startVideo()) {
    error = std::string("cannot start the window system: ") + SDL_GetError();
    return nullptr;
  }
  // A driver that shows nothing only when asked for by name (SDL_VIDEODRIVER).
  if (!showsAnything(SDL_GetCurrentVideoDriver()) && !named("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "cannot open a window: no display was found (DISPLAY and WAYLAND_DISPLAY name none that answers)";
    return nullptr;
  }
  std::unique_ptr<WindowBackend> backend(new WindowBackend(settings));
  if (!backend->view_.open(settings.view, error)) return nullptr;
  backend->takeRefreshRate();
  if (!settings.presentLog.empty() && !backend->presentLog_.open(settings.presentLog, error)) return nullptr;
  SDL_StartTextInput();
  catchInterrupts();
  return backend;
}

WindowBackend::WindowBackend(const WindowSettings& settings)
    : schedule_(window::refreshIntervalMicros(0)),
      clock_([this] { return serve(); }),
      paced_(settings.paced),
      refreshRateHz_(settings.refreshRateHz),
      virtualVsync_(named("LUMIVO_VIRTUAL_VSYNC")),
      placeFile_(settings.placeFile),
      screenshotFolder_(settings.screenshotFolder),
      screenshotShape_(settings.screenshotShape),
      screenshotLooks_(settings.screenshotLooks) {}

WindowBackend::~WindowBackend() { release(); }

void WindowBackend::release() {
  if (released_) return;
  released_ = true;
  if (view_.isOpen()) window::writeWindowPlace(placeFile_, view_.place());
  view_.close();
  SDL_Quit();
  releaseInterrupts();
}

void WindowBackend::loopPass() {
  quit_.loopPassBegins();
  loopSeen_ = true;
  ++passes_;
  const uint64_t now = clock_.nowMicros();
  lastPassMicros_ = now;
  const uint64_t nextPass = refreshStartMicros(refreshAt(now) + 1);
  // The picture of this pass goes to the display only when the next one will not be
  // ready before the display's next refresh. A present that waits for the refresh
  // may end a little after the next pass is due: that pass then starts at once.
  if (paced_ && schedule_.showsPicture(now, nextPass)) present(now);
  serve();
  holdWhilePaused();
  if (paced_) clock_.waitUntil(nextPass);
  quit_.loopPassEnds();
  if (dropped_ && !dropEscQueued_ && !quit_.requested()) {
    pushKey(key::kEsc);
    dropEscQueued_ = true;
  }
}

// The machine stands still: events are taken and the window drawn when it changes
// (the panel, a resize), and the time spent here is left out of the machine's clock.
void WindowBackend::holdWhilePaused() {
  if (!pause_.holds()) return;
  const auto start = std::chrono::steady_clock::now();
  while (pause_.holds() && !quit_.requested() && !released_) {
    pollEvents();
    if (hostView().remakeWanted() && hostView().remake) hostView().remake();
    view_.refresh(clock_.nowMicros());
    // An animated view (the slow motion) is made again at about the display's rate.
    SDL_WaitEventTimeout(nullptr, hostView().animating ? kAnimationSliceMs : kWaitSliceMs);
  }
  const auto held = std::chrono::steady_clock::now() - start;
  clock_.leaveOut(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(held).count()));
}

void WindowBackend::waitForKey() {
  for (;;) {
    pollEvents();
    quit_.endIfRequested();
    if (keysQueued() > 0) return;
    if (dropped_) {  // the program goes on to the loop, where Esc ends it
      pushKey(' ');
      return;
    }
    presentIfDue();
    SDL_WaitEventTimeout(nullptr, millisUntil(clock_.nowMicros(), schedule_.nextMicros()));
  }
}

// The initialisation prints its dots without waiting between them: they are shown as
// they come, at most once per display refresh.
void WindowBackend::textPrinted() {
  if (!lingering_) serve();
}

void WindowBackend::finish(int status) {
  if (released_) return;
  if (!dropped_ && status == 0 && !quit_.requested()) showLastScreen();
  if (dropped_ && !quit_.requested()) return;  // the window stays for the run on the dropped file
  release();
}

std::optional<std::string> WindowBackend::takeDroppedFile() {
  if (released_ || quit_.requested()) return std::nullopt;
  std::optional<std::string> file = std::move(dropped_);
  dropped_.reset();
  if (file) {
    // the next run starts afresh on the same window
    quit_.restart();
    clock_.watchWaits();
    dropEscQueued_ = false;
    loopSeen_ = false;
    lingering_ = false;
    lingerEnded_ = false;
  }
  return file;
}

void WindowBackend::setTitle(const std::string& title) { view_.setTitle(title.c_str()); }

uint64_t WindowBackend::serve() {
  if (released_) return UINT64_MAX;
  if (clock_.nowMicros() >= nextPoll_) {
    pollEvents();
    nextPoll_ = clock_.nowMicros() + kPollMicros;
  }
  // Before the picture is up (the banner, the initialisation) a quit ends the program at once.
  quit_.endIfRequestedBeforeTheLoop();
  presentIfDue();
  return schedule_.nextMicros();
}

// Outside the paced frame loop, a picture whenever a refresh has passed since the last.
void WindowBackend::presentIfDue() {
  const uint64_t now = clock_.nowMicros();
  if (framesRunPaced(now) || !schedule_.due(now) || now < slowPresentRestUntil_) return;
  present(now);
  const uint64_t end = clock_.nowMicros();
  slowPresentRestUntil_ = end - now > schedule_.intervalMicros() ? end + (end - now) : 0;
}

void WindowBackend::present(uint64_t now) {
  if (!view_.refresh(now)) return;
  if (virtualVsync_) {
    // A display that is not there refreshes on its own grid of the interval, from 0.
    const uint64_t interval = schedule_.intervalMicros();
    const uint64_t refresh = (clock_.nowMicros() / interval + 1) * interval;
    std::this_thread::sleep_for(std::chrono::microseconds(refresh - clock_.nowMicros()));
  }
  const uint64_t end = clock_.nowMicros();
  schedule_.presented(now, end, virtualVsync_ || view_.presentsWaitForRefresh());
  presentLog_.shown(end, passes_);
}

// The paced loop chooses its pictures itself (loopPass); a loop that has not passed for
// two refreshes of the machine has stopped (a fade-out, a text screen after it).
bool WindowBackend::framesRunPaced(uint64_t now) const {
  constexpr uint64_t kTwoPassesMicros = 2 * 1000000 / 70;
  return paced_ && passes_ > 0 && now - lastPassMicros_ < kTwoPassesMicros;
}

void WindowBackend::takeRefreshRate() {
  schedule_.setInterval(window::refreshIntervalMicros(refreshRateHz_ > 0 ? refreshRateHz_ : view_.refreshRateHz()));
}

void WindowBackend::pollEvents() {
  while (takeInterrupt()) quitAsked(QuitRequest::Interrupt);
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
}

void WindowBackend::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quitAsked(QuitRequest::CloseWindow);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        quitAsked(QuitRequest::CloseWindow);
      } else {
        view_.windowEvent(event.window);
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) takeRefreshRate();
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const uint16_t modifiers = event.key.keysym.mod;
      switch (window::windowCommandFor(key, modifiers)) {
        case window::WindowCommand::ToggleFullscreen:
          if (!event.key.repeat) view_.toggleFullscreen();
          break;
        case window::WindowCommand::Screenshot:
          if (!event.key.repeat) {
            // The person pressed F12 in the window: the window says so when it failed.
            for (Look look : screenshotLooks_) {
              // The crt look where the window fell back to sharp: the shot shows what is seen.
              if (look == Look::Crt && view_.look() != Look::Crt) look = Look::Raw;
              const std::string failure = window::takeScreenshot(screenshotFolder_, screenshotShape_, look);
              if (failure.empty()) continue;
              view_.setTitle(("Lumivo - screenshot failed: " + failure).c_str());
              break;
            }
          }
          break;
        case window::WindowCommand::Help:
          if (!event.key.repeat) pause_.press(HostKey::Help);
          break;
        case window::WindowCommand::NextView:
          if (!event.key.repeat) pause_.press(HostKey::NextView);
          break;
        case window::WindowCommand::Pause:
          if (!event.key.repeat) pause_.press(HostKey::Pause);
          break;
        case window::WindowCommand::Step:
          pause_.press(HostKey::Step);
          break;
        case window::WindowCommand::SlowMotion:
          if (!event.key.repeat) pause_.press(HostKey::SlowMotion);
          break;
        case window::WindowCommand::Slower: hostView().events.push_back({ViewInput::Slower}); break;
        case window::WindowCommand::Faster: hostView().events.push_back({ViewInput::Faster}); break;
        case window::WindowCommand::HoldOrNextSpan: hostView().events.push_back({ViewInput::HoldOrNextSpan}); break;
        case window::WindowCommand::PreviousFace: hostView().events.push_back({ViewInput::PreviousFace}); break;
        case window::WindowCommand::NextFace: hostView().events.push_back({ViewInput::NextFace}); break;
        case window::WindowCommand::None:
          for (uint8_t code : window::keyDownCodes(key, modifiers)) keyPressed(code);
          break;
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        int px = 0, py = 0;
        if (view_.picturePixelAt(event.button.x, event.button.y, px, py))
          hostView().events.push_back({ViewInput::Pick, px, py});
      }
      break;
    case SDL_DROPFILE:
      if (event.drop.file) {
        fileDropped(event.drop.file);
        SDL_free(event.drop.file);
      }
      break;
    case SDL_TEXTINPUT:
      for (uint8_t code : window::textCodes(event.text.text)) keyPressed(code);
      break;
    case SDL_RENDER_TARGETS_RESET:
      view_.renderTargetsLost();
      break;
    case SDL_RENDER_DEVICE_RESET:
      view_.texturesLost();
      break;
    default:
      break;
  }
}

void WindowBackend::keyPressed(uint8_t code) {
  if (lingering_)
    lingerEnded_ = true;
  else
    pushKey(code);
}

// Closing the window or Ctrl+C (quit_protocol.h); once the program has ended, either
// only closes the window that shows its last screen.
void WindowBackend::quitAsked(QuitRequest request) {
  if (lingering_) {
    lingerEnded_ = true;
    return;
  }
  quit_.request(request);
}

void WindowBackend::fileDropped(const std::string& path) {
  if (quit_.requested()) return;
  dropped_ = path;
  if (lingering_) lingerEnded_ = true;
  else clock_.skipWaits();  // the rest of this run need not be watched
}

// The program has ended; on the real screen its last text would stay until the next
// command, so the window keeps it a few seconds, or until a key or a close.
void WindowBackend::showLastScreen() {
  lingering_ = true;
  view_.setTitle(kFinishedTitle);
  const uint64_t end = clock_.nowMicros() + kLastScreenMicros;
  while (!lingerEnded_) {
    pollEvents();
    const uint64_t now = clock_.nowMicros();
    if (now >= end) break;
    presentIfDue();
    SDL_WaitEventTimeout(nullptr, millisUntil(now, std::min(end, schedule_.nextMicros())));
  }
}

}  // namespace machine
