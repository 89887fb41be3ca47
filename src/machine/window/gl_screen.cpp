#include "machine/window/gl_screen.h"

#include <chrono>

#include "machine/look/crt_glow.h"
#include "machine/look/crt_settings.h"
#include "machine/look/shader_sources.h"

namespace machine::window {

namespace {

constexpr int kGlowIndex = int(GlScreen::Layer::Count);

bool contextVersion(int profile, int major, int minor) {
  return SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile) == 0 &&
         SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major) == 0 &&
         SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor) == 0;
}

}  // namespace

void GlScreen::askForCore() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  contextVersion(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
}

std::unique_ptr<GlScreen> GlScreen::create(SDL_Window* window, std::string& error) {
  bool es = false;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = SDL_GetError();
    contextVersion(SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    es = true;
    context = SDL_GL_CreateContext(window);
    if (!context) {
      error = "neither OpenGL 3.3 core (" + error + ") nor OpenGL ES 3.0 (" + SDL_GetError() + ")";
      return nullptr;
    }
  }
  std::unique_ptr<GlScreen> screen(new GlScreen(window, context));
  if (!screen->build(es, error)) return nullptr;
  // Frames go on the display's refresh (late ones at once, where the driver can), and the
  // window's schedule (present_schedule.h) says which pass each refresh gets.
  screen->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  return screen;
}

GlScreen::~GlScreen() {
  if (gl_.DeleteTextures) {
    for (Texture& t : textures_)
      if (t.name) gl_.DeleteTextures(1, &t.name);
    if (crt_) gl_.DeleteProgram(crt_);
    if (overlay_) gl_.DeleteProgram(overlay_);
    if (vertexArray_) gl_.DeleteVertexArrays(1, &vertexArray_);
  }
  SDL_GL_DeleteContext(context_);
}

unsigned GlScreen::program(const char* vertex, const char* fragment, bool es, std::string& error) {
  const unsigned made = gl_.CreateProgram();
  for (const auto& [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    const unsigned shader = gl_.CreateShader(GLenum(kind));
    const char* parts[2] = {glslHeader(es), source};
    gl_.ShaderSource(shader, 2, parts, nullptr);
    gl_.CompileShader(shader);
    int compiled = 0;
    gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
      char log[1024] = {};
      gl_.GetShaderInfoLog(shader, sizeof log, nullptr, log);
      error = std::string("a shader did not compile: ") + log;
      gl_.DeleteShader(shader);
      gl_.DeleteProgram(made);
      return 0;
    }
    gl_.AttachShader(made, shader);
    gl_.DeleteShader(shader);  // kept while attached
  }
  gl_.LinkProgram(made);
  int linked = 0;
  gl_.GetProgramiv(made, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    gl_.GetProgramInfoLog(made, sizeof log, nullptr, log);
    error = std::string("the shaders did not link: ") + log;
    gl_.DeleteProgram(made);
    return 0;
  }
  return made;
}

bool GlScreen::build(bool es, std::string& error) {
  if (!gl_.load()) {
    error = "the OpenGL context lacks functions of OpenGL 3.3 and ES 3.0";
    return false;
  }
  const char* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
  description_ = std::string(es ? "OpenGL ES " : "OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?");
  crt_ = program(kCrtShader.vertex, kCrtShader.fragment, es, error);
  overlay_ = crt_ ? program(kOverlayShader.vertex, kOverlayShader.fragment, es, error) : 0;
  if (!overlay_) return false;
  gl_.GenVertexArrays(1, &vertexArray_);
  for (int i = 0; i <= kGlowIndex; ++i) {
    gl_.GenTextures(1, &textures_[i].name);
    gl_.BindTexture(GL_TEXTURE_2D, textures_[i].name);
    // The crt look reads the picture texel by texel; everything else is sampled linearly.
    const int filter = i == int(Layer::Picture) ? GL_NEAREST : GL_LINEAR;
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return gl_.GetError() == GL_NO_ERROR || (error = "OpenGL failed while setting up", false);
}

void GlScreen::set(Layer layer, const uint32_t* argb, Size size) {
  const auto keep = [this](int index, const uint32_t* pixels, Size at) {
    Texture& t = textures_[index];
    t.size = at;
    t.rgba.resize(size_t(at.width) * size_t(at.height) * 4);
    for (size_t i = 0; i < size_t(at.width) * size_t(at.height); ++i) {
      const uint32_t p = pixels[i];
      t.rgba[i * 4] = uint8_t(p >> 16), t.rgba[i * 4 + 1] = uint8_t(p >> 8), t.rgba[i * 4 + 2] = uint8_t(p),
      t.rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    t.stale = true;
  };
  keep(int(layer), argb, size);
  if (layer != Layer::Picture || size.width == 0) return;
  RgbPicture picture{size.width, size.height, std::vector<uint32_t>(argb, argb + size_t(size.width) * size.height)};
  for (uint32_t& p : picture.rgb) p &= 0xFFFFFFu;
  const RgbPicture glow = crtGlow(picture);
  std::vector<uint32_t> opaque(glow.rgb.size());
  for (size_t i = 0; i < opaque.size(); ++i) opaque[i] = 0xFF000000u | glow.rgb[i];
  keep(kGlowIndex, opaque.data(), size);
}

void GlScreen::upload(int index) {
  Texture& t = textures_[index];
  if (!t.stale || t.size.width == 0) return;
  gl_.BindTexture(GL_TEXTURE_2D, t.name);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.size.width, t.size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
  t.stale = false;
}

Size GlScreen::drawableSize() const {
  Size size;
  SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
  return size;
}

uint64_t GlScreen::draw(const Rect& area, const Rect (&places)[int(Layer::Count)]) {
  SDL_GL_MakeCurrent(window_, context_);
  const Size output = drawableSize();
  for (int i = 0; i <= kGlowIndex; ++i) upload(i);
  gl_.Viewport(0, 0, output.width, output.height);
  gl_.ClearColor(0, 0, 0, 1);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  gl_.BindVertexArray(vertexArray_);
  const Texture& picture = textures_[int(Layer::Picture)];
  if (picture.size.width > 0 && area.width > 0 && area.height > 0) {
    gl_.Disable(GL_BLEND);
    gl_.UseProgram(crt_);
    const auto at = [this](const char* name) { return gl_.GetUniformLocation(crt_, name); };
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, picture.name);
    gl_.ActiveTexture(GL_TEXTURE1);
    gl_.BindTexture(GL_TEXTURE_2D, textures_[kGlowIndex].name);
    gl_.Uniform1i(at("picture"), 0);
    gl_.Uniform1i(at("glow"), 1);
    gl_.Uniform2f(at("sourceSize"), float(picture.size.width), float(picture.size.height));
    gl_.Uniform4f(at("area"), float(area.x), float(area.y), float(area.width), float(area.height));
    gl_.Uniform1f(at("outputHeight"), float(output.height));
    gl_.Uniform1f(at("lines"), kCrt.lines);
    gl_.Uniform1i(at("samples"), crtSamplesPerRow(area.height));
    gl_.Uniform1f(at("spotSigma"), kCrt.spotSigma);
    gl_.Uniform1f(at("lineSigma"), kCrt.lineSigma);
    gl_.Uniform1f(at("glowStrength"), kCrt.glowStrength);
    gl_.Uniform1f(at("maskDim"), kCrt.maskDim);
    gl_.Uniform1f(at("gain"), kCrt.gain);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_.UseProgram(overlay_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.Uniform1i(gl_.GetUniformLocation(overlay_, "picture"), 0);
  gl_.Uniform2f(gl_.GetUniformLocation(overlay_, "outputSize"), float(output.width), float(output.height));
  for (Layer layer : {Layer::HostView, Layer::TextOver, Layer::Panel}) {
    const Texture& t = textures_[int(layer)];
    const Rect& place = places[int(layer)];
    if (t.size.width == 0 || place.width <= 0 || place.height <= 0) continue;
    gl_.BindTexture(GL_TEXTURE_2D, t.name);
    gl_.Uniform4f(gl_.GetUniformLocation(overlay_, "place"), float(place.x), float(place.y), float(place.width),
                  float(place.height));
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  gl_.Finish();  // the drawing done (on llvmpipe, the CPU's), so that what follows is the wait
  const auto drawn = std::chrono::steady_clock::now();
  SDL_GL_SwapWindow(window_);
  // The swap is queued; waiting for it to be done ends at the refresh that shows it.
  if (vsync_) gl_.Finish();
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - drawn).count());
}

}  // namespace machine::window
