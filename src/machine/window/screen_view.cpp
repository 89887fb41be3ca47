#include "machine/window/screen_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "machine/screen_image.h"

namespace machine::window {

namespace {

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

SDL_Renderer* createRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (renderer && !(chosen && *chosen) && glDrawsOnTheCpu(renderer)) {
    SDL_DestroyRenderer(renderer);
    // The window's pixels go straight to the display, not through GL once more.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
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

bool ScreenView::open(const ViewSettings& settings, std::string& error) {
  const int scale = settings.scale > 0 ? settings.scale : pickScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = kBaseWidth * scale, height = kBaseHeight * scale;
  bool fullscreen = settings.fullscreen;
  if (settings.place && settings.scale == 0 && !settings.fullscreen) {
    const WindowPlace& last = *settings.place;
    width = std::max(last.width, kMinimumWidth);
    height = std::max(last.height, kMinimumHeight);
    if (onADisplay(last.x, last.y)) x = last.x, y = last.y;
    fullscreen = last.fullscreen;
  }
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Lumivo", x, y, width, height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  renderer_ = createRenderer(window_);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) maxTexture_ = {info.max_texture_width, info.max_texture_height};
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  if (fullscreen) {
    SDL_ShowCursor(SDL_DISABLE);
    windowed_ = {x == SDL_WINDOWPOS_CENTERED ? 0 : x, y == SDL_WINDOWPOS_CENTERED ? 0 : y, width, height, false};
  } else {
    noteWindowedPlace();
  }
  readRefreshRate();
  return true;
}

void ScreenView::close() {
  if (intermediate_) SDL_DestroyTexture(intermediate_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  intermediate_ = source_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool ScreenView::refresh() {
  if (!window_) return false;
  // Whether the machine's screen changed is asked every time, so that a change is never
  // missed while the window is hidden.
  const bool changed = changes_.takeChange();
  if (changed || uploadWanted_) {
    upload();
    redrawWanted_ = true;
  }
  if (!redrawWanted_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return false;
  draw();
  redrawWanted_ = false;
  return true;
}

bool ScreenView::makeTexture(SDL_Texture*& texture, int access, Size size, SDL_ScaleMode scaleMode) {
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, size.width, size.height);
  if (texture) SDL_SetTextureScaleMode(texture, scaleMode);
  return texture != nullptr;
}

void ScreenView::upload() {
  const IndexedImage image = captureScreen();
  const Size size{image.width, image.height};
  if (!source_ || size != sourceSize_) {
    sourceSize_ = size;
    intermediateSize_ = {};
    if (!makeTexture(source_, SDL_TEXTUREACCESS_STREAMING, size, SDL_ScaleModeNearest)) return;
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | uint32_t(image.palette[i][0]) << 16 | uint32_t(image.palette[i][1]) << 8 |
                 image.palette[i][2];
  void* pixels;
  int pitch;
  if (SDL_LockTexture(source_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < size.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* indices = image.pixels.data() + size_t(y) * size.width;
    for (int x = 0; x < size.width; ++x) row[x] = colours[indices[x]];
  }
  SDL_UnlockTexture(source_);
  uploadWanted_ = false;
  intermediateStale_ = true;
}

void ScreenView::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rect area = letterbox({width, height});
  const SDL_Rect destination{area.x, area.y, area.width, area.height};

  // The whole multiple is drawn by repeating pixels; from there to the 4:3 area, linear
  // sampling blends only where two source pixels meet.
  SDL_Texture* shown = source_;
  if (targetsSupported_ && source_) {
    const Size multiple = integerMultiple(sourceSize_, {area.width, area.height}, maxTexture_);
    if (multiple != intermediateSize_ || !intermediate_) {
      intermediateSize_ = multiple;
      intermediateStale_ = true;
      if (!makeTexture(intermediate_, SDL_TEXTUREACCESS_TARGET, multiple, SDL_ScaleModeLinear))
        targetsSupported_ = false;
    }
    if (targetsSupported_ && intermediateStale_ && SDL_SetRenderTarget(renderer_, intermediate_) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      intermediateStale_ = false;
    }
    if (targetsSupported_) shown = intermediate_;
  }

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown && area.width > 0) SDL_RenderCopy(renderer_, shown, nullptr, &destination);
  SDL_RenderPresent(renderer_);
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
  intermediateStale_ = true;
  redrawWanted_ = true;
}

void ScreenView::texturesLost() {
  if (intermediate_) SDL_DestroyTexture(intermediate_);
  if (source_) SDL_DestroyTexture(source_);
  intermediate_ = source_ = nullptr;
  intermediateSize_ = {};
  uploadWanted_ = true;
  redrawWanted_ = true;
}

void ScreenView::toggleFullscreen() {
  if (!window_) return;
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
  redrawWanted_ = true;
}

void ScreenView::setTitle(const char* title) {
  if (window_) SDL_SetWindowTitle(window_, title);
}

void ScreenView::noteWindowedPlace() {
  if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
    return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowPlace ScreenView::place() const {
  WindowPlace now = windowed_;
  now.fullscreen = window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  return now;
}

void ScreenView::readRefreshRate() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  refreshRateHz_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

}  // namespace machine::window
