// Window keys to the codes the BIOS keyboard service would give the demo.
#pragma once
#include <SDL_keycode.h>

#include <cstdint>
#include <vector>

namespace machine::window {

// What the window itself does with a key instead of passing it on.
// F3..F8 are the X-ray's: slow motion, slower, faster, hold (the magnifier's next span),
// the previous and the next face.
enum class WindowCommand {
  None, ToggleFullscreen, Screenshot, Help, NextView, Pause, Step,
  SlowMotion, Slower, Faster, HoldOrNextSpan, PreviousFace, NextFace
};

WindowCommand windowCommandFor(SDL_Keycode key, uint16_t modifiers);

// The codes of a key press that has no text of its own (Esc, Enter, Backspace, Tab,
// the cursor block, F1..F10, the keypad's cursor keys with Num Lock off).
// Empty for keys whose character comes as text, for the window's own keys, and for
// keys the BIOS has no code for.
std::vector<uint8_t> keyDownCodes(SDL_Keycode key, uint16_t modifiers);

// The codes of typed text (UTF-8): each printable ASCII character, Shift already
// applied, by its character code; other characters give nothing.
std::vector<uint8_t> textCodes(const char* utf8);

}  // namespace machine::window
