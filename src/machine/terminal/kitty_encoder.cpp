#include "machine/terminal/kitty_encoder.h"

#include <cstdio>
#include <cstdlib>

namespace machine::terminal {
namespace {

// The PNG file of the image, in memory.
std::string pngBytes(const IndexedImage& image) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  if (!memory) return {};
  std::string error;
  const bool written = writeIndexedPngTo(memory, "the terminal's picture", image, error);  // closes it
  std::string bytes = written && buffer ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return bytes;
}

}  // namespace

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    if (left > 1) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (left > 2) group |= uint8_t(bytes[i + 2]);
    text += kDigits[group >> 18];
    text += kDigits[(group >> 12) & 63];
    text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string encodeKitty(const IndexedImage& image, uint32_t imageId) {
  const std::string png = pngBytes(image);
  if (png.empty()) return {};
  const std::string payload = base64(png);
  std::string out;
  // a=T transmits and places; q=2 keeps the terminal's answers out of the keyboard input;
  // C=1 leaves the cursor where it is.
  const std::string first = "a=T,f=100,t=d,q=2,C=1,i=" + std::to_string(imageId) + ",p=1,";
  for (size_t at = 0; at < payload.size(); at += kKittyChunk) {
    const bool last = at + kKittyChunk >= payload.size();
    out += "\x1b_G";
    out += at == 0 ? first : std::string("q=2,");
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string kittyDeleteAll() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace machine::terminal
