#include "machine/window/screen_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "machine/backend/screen_image.h"
#include "machine/backend/seen_screen.h"
#include "machine/window/direct_rendering.h"
#include "machine/window/window_manager.h"

namespace machine::window {

namespace {

constexpr const char* kTitle = "Lumivo - F1: keys and state";
constexpr int kBaseWidth = 320;  // --scale counts multiples of 320 x 240, the 4:3 shape of 320 x 200
constexpr int kBaseHeight = 240;
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 120;
constexpr int kDesktopShare = 90;  // percent of the desktop a picked starting size may take

// A GL driver that draws on the CPU (llvmpipe under Xvfb, or in a virtual machine without
// a GPU) costs several times the CPU of SDL's own software renderer for this work.
bool glDrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  const std::string rendererName = name;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (rendererName.find(software) != std::string::npos) return true;
  return false;
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
  // The window's pixels go straight to the display, not through GL once more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

SDL_Renderer* createRenderer(SDL_Window* window) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool choose = !(chosen && *chosen);
  SDL_Renderer* renderer = nullptr;
  if (choose && !glMayReachAGpu(window)) {
    renderer = softwareRenderer(window);
  } else {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer && choose && glDrawsOnTheCpu(renderer)) {
      SDL_DestroyRenderer(renderer);
      renderer = softwareRenderer(window);
    }
  }
  return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// A renderer that draws through GL can present on the display's refresh (vsync), and
// waiting for its swap then tells when that refresh came. The software renderer has no
// refresh to wait for.
void (*waitsForRefreshes(SDL_Renderer* renderer))() {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return nullptr;
  if (std::strncmp(info.name, "opengl", 6) != 0) return nullptr;
  if (SDL_RenderSetVSync(renderer, 1) != 0) return nullptr;
  return reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
}

int pickScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  const int across = usable.w * kDesktopShare / 100 / kBaseWidth;
  const int down = usable.h * kDesktopShare / 100 / kBaseHeight;
  return std::max(1, std::min(across, down));
}

// Whether a window's top left lies on one of the desktop's displays, so that it can be seen and moved.
bool onADisplay(int x, int y) {
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.w &&
        y < bounds.y + bounds.h)
      return true;
  }
  return false;
}

}  // namespace

std::string ScreenView::openAt(int x, int y, int width, int height) {
  window_ = SDL_CreateWindow(kTitle, x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  renderer_ = createRenderer(window_);
  if (!renderer_) {
    const std::string failure = std::string("cannot draw in the window: ") + SDL_GetError();
    close();
    return failure;
  }
  waitForSwap_ = waitsForRefreshes(renderer_);
  return {};
}

bool ScreenView::open(const ViewSettings& settings, std::string& error) {
  const int scale = settings.scale > 0 ? settings.scale : pickScale();
  // Fullscreen comes after the window is made (setFullscreen), so that its windowed place is known.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = kBaseWidth * scale, height = kBaseHeight * scale;
  bool fullscreen = settings.fullscreen;
  if (settings.place && settings.scale == 0 && !settings.fullscreen) {
    const WindowPlace& last = *settings.place;
    width = std::max(last.width, kMinimumWidth);
    height = std::max(last.height, kMinimumHeight);
    if (onADisplay(last.x, last.y)) x = last.x, y = last.y;
    fullscreen = last.fullscreen;
  }
  std::string failure = openAt(x, y, width, height);
  if (!failure.empty() && settings.place && (width != kBaseWidth * scale || height != kBaseHeight * scale)) {
    // The last place cannot be had (a size beyond what the window system allows): the
    // default instead, which is kept for the next run when this one ends.
    fullscreen = settings.fullscreen;
    failure = openAt(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth * scale, kBaseHeight * scale);
  }
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) maxTexture_ = {info.max_texture_width, info.max_texture_height};
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  noteWindowedPlace();
  if (fullscreen) setFullscreen(true);
  readRefreshRate();
  return true;
}

void ScreenView::close() {
  base_.release();
  textOver_.release();
  panel_.release();
  hostView_.release();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
}

bool ScreenView::refresh(uint64_t micros) {
  if (!window_) return false;
  // Whether the machine's screen changed is asked every time, so that a change is never
  // missed while the window is hidden.
  const bool changed = changes_.takeChange(micros);
  if (changed || uploadWanted_) {
    upload(micros);
    redrawWanted_ = true;
  }
  if (!redrawWanted_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return false;
  draw();
  redrawWanted_ = false;
  return true;
}

void ScreenView::upload(uint64_t micros) {
  const SeenScreen seen = seenScreen(micros);
  std::vector<uint32_t> text;
  if (seen.text) {
    text.resize(size_t(kTextPixelWidth) * kTextPixelHeight);
    renderTextLayer(text.data(), seen.picture, seen.cursorVisible);
  }
  if (seen.picture) {
    const IndexedImage image = captureScreen();
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
      colours[i] = 0xFF000000u | uint32_t(image.palette[i][0]) << 16 | uint32_t(image.palette[i][1]) << 8 |
                   image.palette[i][2];
    std::vector<uint32_t> picture(image.pixels.size());
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = colours[image.pixels[i]];
    base_.set(renderer_, picture.data(), {image.width, image.height});
    showsPicture_ = true;
    textOver_.set(renderer_, text.data(), seen.text ? Size{kTextPixelWidth, kTextPixelHeight} : Size{});
  } else {
    base_.set(renderer_, text.data(), {kTextPixelWidth, kTextPixelHeight});
    textOver_.set(renderer_, nullptr, {});
    showsPicture_ = false;
  }
  const PanelImage panel = renderPanel(seen.panel);
  panel_.set(renderer_, panel.argb.data(), {panel.width, panel.height});
  const HostView& view = hostView();
  std::vector<uint32_t> viewPixels(view.rgb.size());
  for (size_t i = 0; i < viewPixels.size(); ++i) viewPixels[i] = 0xFF000000u | view.rgb[i];
  hostView_.set(renderer_, viewPixels.data(), {view.width, view.height});
  uploadWanted_ = false;
}

Rect ScreenView::pictureArea(int width, int height) const {
  return letterbox({hostView_.empty() ? width : width / 2, height});
}

bool ScreenView::picturePixelAt(int windowX, int windowY, int& x, int& y) const {
  if (!renderer_ || !showsPicture_) return false;
  int width = 0, height = 0, windowWidth = 0, windowHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (windowWidth <= 0 || windowHeight <= 0) return false;
  const Rect area = pictureArea(width, height);
  const Size picture = base_.size();
  if (area.width <= 0 || area.height <= 0) return false;
  // Window coordinates to the renderer's pixels (they differ on a high-density display).
  const double ox = double(windowX) * width / windowWidth, oy = double(windowY) * height / windowHeight;
  if (ox < area.x || oy < area.y || ox >= area.x + area.width || oy >= area.y + area.height) return false;
  x = int((ox - area.x) * picture.width / area.width);
  y = int((oy - area.y) * picture.height / area.height);
  return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

void ScreenView::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  // With the host's view, the picture takes the left half of the window and the view the right.
  const bool beside = !hostView_.empty();
  const int pictureWidth = beside ? width / 2 : width;
  const Rect area = pictureArea(width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (beside) {
    const Size size = hostView_.size();
    const double fit = std::min(double(width - pictureWidth) / size.width, double(height) / size.height);
    const int w = int(size.width * fit), h = int(size.height * fit);
    hostView_.draw(renderer_, {pictureWidth + (width - pictureWidth - w) / 2, (height - h) / 2, w, h}, maxTexture_,
                   targetsSupported_);
  }
  base_.draw(renderer_, area, maxTexture_, targetsSupported_);
  if (!textOver_.empty()) textOver_.draw(renderer_, area, maxTexture_, targetsSupported_);
  if (!panel_.empty()) {
    // At the top left, at a whole multiple of its size that keeps it within half the
    // area's width, or shrunk to fit a small window, its shape kept.
    const Size size = panel_.size();
    const int margin = std::max(4, area.height / 60);
    const int roomWidth = std::max(1, area.width - 2 * margin), roomHeight = std::max(1, area.height - 2 * margin);
    const int scale = std::max(1, std::min(area.width / 2 / size.width, roomHeight / size.height));
    const double panelWidth = size.width * scale, panelHeight = size.height * scale;
    const double fit = std::min({1.0, roomWidth / panelWidth, roomHeight / panelHeight});
    const Rect at{area.x + margin, area.y + margin, int(panelWidth * fit), int(panelHeight * fit)};
    panel_.draw(renderer_, at, maxTexture_, targetsSupported_);
  }
  SDL_RenderPresent(renderer_);
  // The swap is queued; waiting for it to be done ends at the refresh that shows it.
  if (waitForSwap_) waitForSwap_();
}

void ScreenView::windowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
      noteWindowedPlace();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      noteWindowedPlace();
      redrawWanted_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      redrawWanted_ = true;
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      readRefreshRate();
      redrawWanted_ = true;
      break;
    default:
      break;
  }
}

void ScreenView::renderTargetsLost() {
  base_.targetsLost();
  textOver_.targetsLost();
  panel_.targetsLost();
  hostView_.targetsLost();
  redrawWanted_ = true;
}

void ScreenView::texturesLost() {
  base_.release();
  textOver_.release();
  panel_.release();
  hostView_.release();
  uploadWanted_ = true;
  redrawWanted_ = true;
}

void ScreenView::toggleFullscreen() {
  if (!window_) return;
  const bool fullscreen = fullscreenByHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  setFullscreen(!fullscreen);
}

void ScreenView::setFullscreen(bool on) {
  if (fullscreenByHand_ && !on) {
    fullscreenByHand_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  } else if (on && !windowManagerRuns(window_)) {
    // Nobody would act on SDL's request: the window covers its display itself.
    SDL_Rect display;
    const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayBounds(index, &display) != 0) return;
    noteWindowedPlace();
    fullscreenByHand_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  redrawWanted_ = true;
}

void ScreenView::setTitle(const char* title) {
  if (window_) SDL_SetWindowTitle(window_, title);
}

void ScreenView::noteWindowedPlace() {
  if (!window_ || fullscreenByHand_ ||
      (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
    return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowPlace ScreenView::place() const {
  WindowPlace now = windowed_;
  now.fullscreen = fullscreenByHand_ || (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                                        SDL_WINDOW_FULLSCREEN_DESKTOP);
  return now;
}

void ScreenView::readRefreshRate() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  refreshRateHz_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

}  // namespace machine::window
