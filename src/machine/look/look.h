// How the screen is shown: a look. sharp is the 4:3 picture with every pixel a sharp
// block; crt a VGA monitor at 31 kHz (crt_image.h); square the screen's own pixel grid
// at whole multiples. Captures take raw as well: the screen as it is, unscaled.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace machine {

enum class Look { Raw, Sharp, Crt, Square };

// The word of each look, in the order the help lists them.
struct LookWord {
  const char* word;
  Look look;
};
inline constexpr LookWord kLookWords[] = {
    {"raw", Look::Raw}, {"sharp", Look::Sharp}, {"crt", Look::Crt}, {"square", Look::Square}};

std::optional<Look> lookNamed(std::string_view word);
const char* lookName(Look look);

}  // namespace machine
