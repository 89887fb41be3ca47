// What the program and the backends both see of the PC: the video modes, video
// memory, and the codes the BIOS keyboard service gives for keys.
#pragma once
#include <cstdint>

namespace machine {

constexpr uint8_t kTextMode = 0x03;      // 80 x 25 text in 16 colours
constexpr uint8_t kGraphicsMode = 0x13;  // 320 x 200 pixels, one byte each, through the DAC

// The 16 colours of text mode on the DAC's 6-bit scale, as the BIOS loads them.
constexpr uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The adapter's 64 KB window at segment A000; mode 13h shows its first 64000 bytes.
extern uint8_t videoRam[65536];

// Key codes of keys with a character of their own.
namespace key {
constexpr uint8_t kExtended = 0;  // comes first for a key without a character; its scan code follows
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kSpace = 32;
}  // namespace key

// PC scan codes of the keys that arrive as key::kExtended and then their scan code.
namespace scan {
constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF4 = 0x3E;
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40;
constexpr uint8_t kF7 = 0x41;
constexpr uint8_t kF8 = 0x42;
constexpr uint8_t kF9 = 0x43;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPageUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPageDown = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
}  // namespace scan

}  // namespace machine
