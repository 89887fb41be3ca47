// Turns an 8 x 16 PSF console font (gzip-compressed, version 1 or 2) into a C++
// source holding the 256 glyphs of the PC character set, 16 bytes each, one bit per pixel.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Unicode code points of the PC character set, codes 128..255.
const uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

uint32_t readLe32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

bool fail(const std::string& message) {
  std::fprintf(stderr, "embed_font: %s\n", message.c_str());
  return false;
}

// Fills glyphs (code point -> 16 rows) from the font's Unicode table, or by glyph position when it has none.
bool parseFont(const std::vector<uint8_t>& d, std::map<uint32_t, std::vector<uint8_t>>& glyphs) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const unsigned count = (d[2] & 1) ? 512 : 256;
    const unsigned height = d[3];
    if (height != 16) return fail("the font is not 16 pixels high");
    const size_t table = 4 + size_t(count) * height;
    if (d.size() < table) return fail("the font file is short");
    auto glyph = [&](unsigned g) { return std::vector<uint8_t>(d.begin() + 4 + g * 16, d.begin() + 4 + g * 16 + 16); };
    if (!(d[2] & 2)) {
      for (unsigned g = 0; g < count; ++g) glyphs[g] = glyph(g);
      return true;
    }
    size_t at = table;
    for (unsigned g = 0; g < count && at + 1 < d.size(); ++g) {
      bool sequence = false;
      while (at + 1 < d.size()) {
        const auto u = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) sequence = true;
        if (!sequence && !glyphs.count(u)) glyphs[u] = glyph(g);
      }
    }
    return true;
  }
  if (d.size() >= 32 && readLe32(d, 0) == 0x864AB572) {
    const uint32_t headerSize = readLe32(d, 8), flags = readLe32(d, 12), count = readLe32(d, 16);
    const uint32_t bytes = readLe32(d, 20), height = readLe32(d, 24), width = readLe32(d, 28);
    if (height != 16 || width != 8 || bytes != 16) return fail("the font is not 8 x 16");
    const size_t table = headerSize + size_t(count) * bytes;
    if (d.size() < table) return fail("the font file is short");
    auto glyph = [&](uint32_t g) {
      return std::vector<uint8_t>(d.begin() + headerSize + g * 16, d.begin() + headerSize + g * 16 + 16);
    };
    if (!(flags & 1)) {
      for (uint32_t g = 0; g < count; ++g) glyphs[g] = glyph(g);
      return true;
    }
    size_t at = table;
    for (uint32_t g = 0; g < count && at < d.size(); ++g) {
      bool sequence = false;
      while (at < d.size() && d[at] != 0xFF) {
        if (d[at] == 0xFE) {
          sequence = true;
          ++at;
          continue;
        }
        uint32_t u = d[at];
        int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        u &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++at;
        for (; extra > 0 && at < d.size(); --extra) u = u << 6 | (d[at++] & 0x3F);
        if (!sequence && !glyphs.count(u)) glyphs[u] = glyph(g);
      }
      ++at;
    }
    return true;
  }
  return fail("not a PSF font");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_font FONT.psf.gz OUTPUT.cpp\n");
    return 2;
  }
  gzFile in = gzopen(argv[1], "rb");
  if (!in) return fail(std::string("cannot open ") + argv[1]), 1;
  std::vector<uint8_t> data;
  uint8_t chunk[4096];
  int got;
  while ((got = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
  gzclose(in);
  std::map<uint32_t, std::vector<uint8_t>> glyphs;
  if (!parseFont(data, glyphs)) return 1;

  FILE* out = std::fopen(argv[2], "w");
  if (!out) return fail(std::string("cannot write ") + argv[2]), 1;
  std::fprintf(out, "// Generated from %s by embed_font.\n#include <cstdint>\n\n", argv[1]);
  std::fprintf(out, "extern const uint8_t consoleFont[256][16];\nconst uint8_t consoleFont[256][16] = {\n");
  for (unsigned code = 0; code < 256; ++code) {
    const uint32_t u = code < 32 || code == 127 ? 0 : code < 128 ? code : kUpperHalf[code - 128];
    auto found = u ? glyphs.find(u) : glyphs.end();
    std::fprintf(out, "  {");
    for (int row = 0; row < 16; ++row)
      std::fprintf(out, "%s0x%02X", row ? "," : "", found == glyphs.end() ? 0 : found->second[row]);
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
