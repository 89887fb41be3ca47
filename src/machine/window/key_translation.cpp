#include "machine/window/key_translation.h"

#include "machine/pc/pc_hardware.h"

namespace machine::window {

namespace {

std::vector<uint8_t> extended(uint8_t scanCode) { return {key::kExtended, scanCode}; }

// The keypad's digits and point act as the cursor block while Num Lock is off;
// with it on they arrive as text.
std::vector<uint8_t> keypadCursorCodes(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_7: return extended(scan::kHome);
    case SDLK_KP_8: return extended(scan::kUp);
    case SDLK_KP_9: return extended(scan::kPageUp);
    case SDLK_KP_4: return extended(scan::kLeft);
    case SDLK_KP_6: return extended(scan::kRight);
    case SDLK_KP_1: return extended(scan::kEnd);
    case SDLK_KP_2: return extended(scan::kDown);
    case SDLK_KP_3: return extended(scan::kPageDown);
    case SDLK_KP_0: return extended(scan::kInsert);
    case SDLK_KP_PERIOD: return extended(scan::kDelete);
    default: return {};
  }
}

}  // namespace

WindowCommand windowCommandFor(SDL_Keycode key, uint16_t modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) return WindowCommand::ToggleFullscreen;
  if (key == SDLK_F12) return WindowCommand::Screenshot;
  if (key == SDLK_F1) return WindowCommand::Help;
  if (key == SDLK_F2) return WindowCommand::NextView;
  if (key == SDLK_F3) return WindowCommand::SlowMotion;
  if (key == SDLK_F4) return WindowCommand::Slower;
  if (key == SDLK_F5) return WindowCommand::Faster;
  if (key == SDLK_F6) return WindowCommand::HoldOrNextSpan;
  if (key == SDLK_F7) return WindowCommand::PreviousFace;
  if (key == SDLK_F8) return WindowCommand::NextFace;
  if (key == SDLK_PAUSE || key == SDLK_F9) return WindowCommand::Pause;
  if (key == SDLK_F10) return WindowCommand::Step;
  return WindowCommand::None;
}

std::vector<uint8_t> keyDownCodes(SDL_Keycode key, uint16_t modifiers) {
  if (windowCommandFor(key, modifiers) != WindowCommand::None) return {};
  if (key >= SDLK_F1 && key <= SDLK_F10) return extended(static_cast<uint8_t>(scan::kF1 + (key - SDLK_F1)));
  switch (key) {
    case SDLK_ESCAPE: return {key::kEsc};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {key::kEnter};
    case SDLK_BACKSPACE: return {key::kBackspace};
    case SDLK_TAB: return {key::kTab};
    case SDLK_HOME: return extended(scan::kHome);
    case SDLK_UP: return extended(scan::kUp);
    case SDLK_PAGEUP: return extended(scan::kPageUp);
    case SDLK_LEFT: return extended(scan::kLeft);
    case SDLK_RIGHT: return extended(scan::kRight);
    case SDLK_END: return extended(scan::kEnd);
    case SDLK_DOWN: return extended(scan::kDown);
    case SDLK_PAGEDOWN: return extended(scan::kPageDown);
    case SDLK_INSERT: return extended(scan::kInsert);
    case SDLK_DELETE: return extended(scan::kDelete);
    default: break;
  }
  if ((modifiers & KMOD_NUM) == 0) return keypadCursorCodes(key);
  return {};
}

std::vector<uint8_t> textCodes(const char* utf8) {
  std::vector<uint8_t> codes;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(utf8); *c; ++c)
    if (*c >= 32 && *c <= 126) codes.push_back(*c);  // bytes of longer UTF-8 sequences are all 128 or more
  return codes;
}

}  // namespace machine::window
