#include "machine/look/look.h"

namespace machine {

std::optional<Look> lookNamed(std::string_view word) {
  for (const LookWord& entry : kLookWords)
    if (word == entry.word) return entry.look;
  return std::nullopt;
}

const char* lookName(Look look) {
  for (const LookWord& entry : kLookWords)
    if (entry.look == look) return entry.word;
  return "";
}

}  // namespace machine
