// The window's keys as the codes the BIOS would give the demo.
#include "machine/window/key_translation.h"

#include <gtest/gtest.h>

using machine::window::keyDownCodes;
using machine::window::textCodes;
using machine::window::WindowCommand;
using machine::window::windowCommandFor;
using Codes = std::vector<uint8_t>;

TEST(KeyTranslation, PrintableCharactersComeAsTextByTheirCode) {
  EXPECT_EQ(textCodes("q"), Codes{113});
  EXPECT_EQ(textCodes("Q"), Codes{81});  // Shift is already applied by the text
  EXPECT_EQ(textCodes(" "), Codes{32});
  EXPECT_EQ(textCodes("m"), Codes{109});
  EXPECT_EQ(textCodes("~"), Codes{126});
  EXPECT_EQ(textCodes("ab"), (Codes{97, 98}));
}

TEST(KeyTranslation, TextBeyondAsciiGivesNothing) {
  EXPECT_EQ(textCodes("\xC3\xA9"), Codes{});  // é
  EXPECT_EQ(textCodes("\xE2\x82\xAC" "a"), Codes{97});  // € then a
  EXPECT_EQ(textCodes(""), Codes{});
}

TEST(KeyTranslation, KeysWithCodesButNoText) {
  EXPECT_EQ(keyDownCodes(SDLK_ESCAPE, KMOD_NONE), Codes{27});
  EXPECT_EQ(keyDownCodes(SDLK_RETURN, KMOD_NONE), Codes{13});
  EXPECT_EQ(keyDownCodes(SDLK_KP_ENTER, KMOD_NONE), Codes{13});
  EXPECT_EQ(keyDownCodes(SDLK_BACKSPACE, KMOD_NONE), Codes{8});
  EXPECT_EQ(keyDownCodes(SDLK_TAB, KMOD_NONE), Codes{9});
}

TEST(KeyTranslation, KeysThatGiveTextHaveNoCodesOfTheirOwn) {
  // Their character arrives as text; a code here as well would count the key twice.
  for (SDL_Keycode key : {SDLK_SPACE, SDLK_a, SDLK_q, SDLK_z, SDLK_0, SDLK_9, SDLK_MINUS})
    EXPECT_EQ(keyDownCodes(key, KMOD_NONE), Codes{}) << key;
  EXPECT_EQ(keyDownCodes(SDLK_a, KMOD_LSHIFT), Codes{});
  EXPECT_EQ(keyDownCodes(SDLK_KP_8, KMOD_NUM), Codes{});  // Num Lock on: the digit comes as text
}

TEST(KeyTranslation, ExtendedKeysAreZeroThenTheScanCode) {
  const struct {
    SDL_Keycode key;
    uint8_t scanCode;
  } cases[] = {{SDLK_UP, 0x48},     {SDLK_DOWN, 0x50},   {SDLK_LEFT, 0x4B},     {SDLK_RIGHT, 0x4D},
               {SDLK_HOME, 0x47},   {SDLK_END, 0x4F},    {SDLK_PAGEUP, 0x49},   {SDLK_PAGEDOWN, 0x51},
               {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53}, {SDLK_KP_8, 0x48},     {SDLK_KP_3, 0x51},
               {SDLK_KP_0, 0x52},   {SDLK_KP_PERIOD, 0x53}};
  for (const auto& c : cases) EXPECT_EQ(keyDownCodes(c.key, KMOD_NONE), (Codes{0, c.scanCode})) << c.key;
}

TEST(KeyTranslation, TheWindowKeepsItsOwnKeys) {
  EXPECT_EQ(windowCommandFor(SDLK_F1, KMOD_NONE), WindowCommand::Help);
  EXPECT_EQ(windowCommandFor(SDLK_F2, KMOD_NONE), WindowCommand::NextView);
  EXPECT_EQ(windowCommandFor(SDLK_PAUSE, KMOD_NONE), WindowCommand::Pause);
  EXPECT_EQ(windowCommandFor(SDLK_F9, KMOD_NONE), WindowCommand::Pause);
  EXPECT_EQ(windowCommandFor(SDLK_F10, KMOD_NONE), WindowCommand::Step);
  EXPECT_EQ(windowCommandFor(SDLK_F11, KMOD_NONE), WindowCommand::ToggleFullscreen);
  EXPECT_EQ(windowCommandFor(SDLK_RETURN, KMOD_LALT), WindowCommand::ToggleFullscreen);
  EXPECT_EQ(windowCommandFor(SDLK_RETURN, KMOD_RALT), WindowCommand::ToggleFullscreen);
  EXPECT_EQ(windowCommandFor(SDLK_F12, KMOD_NONE), WindowCommand::Screenshot);
  EXPECT_EQ(windowCommandFor(SDLK_RETURN, KMOD_NONE), WindowCommand::None);
  EXPECT_EQ(windowCommandFor(SDLK_ESCAPE, KMOD_NONE), WindowCommand::None);
  // F3..F8: the X-ray's slow motion and magnifier.
  EXPECT_EQ(windowCommandFor(SDLK_F3, KMOD_NONE), WindowCommand::SlowMotion);
  EXPECT_EQ(windowCommandFor(SDLK_F4, KMOD_NONE), WindowCommand::Slower);
  EXPECT_EQ(windowCommandFor(SDLK_F5, KMOD_NONE), WindowCommand::Faster);
  EXPECT_EQ(windowCommandFor(SDLK_F6, KMOD_NONE), WindowCommand::HoldOrNextSpan);
  EXPECT_EQ(windowCommandFor(SDLK_F7, KMOD_NONE), WindowCommand::PreviousFace);
  EXPECT_EQ(windowCommandFor(SDLK_F8, KMOD_NONE), WindowCommand::NextFace);
  for (SDL_Keycode key : {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_PAUSE})
    EXPECT_EQ(keyDownCodes(key, KMOD_NONE), Codes{}) << key;
  EXPECT_EQ(keyDownCodes(SDLK_F11, KMOD_NONE), Codes{});
  EXPECT_EQ(keyDownCodes(SDLK_F12, KMOD_NONE), Codes{});
  EXPECT_EQ(keyDownCodes(SDLK_RETURN, KMOD_LALT), Codes{});
}

TEST(KeyTranslation, KeysWithoutABiosCodeGiveNothing) {
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_PRINTSCREEN})
    EXPECT_EQ(keyDownCodes(key, KMOD_NONE), Codes{}) << key;
  EXPECT_EQ(keyDownCodes(SDLK_KP_5, KMOD_NONE), Codes{});
}
