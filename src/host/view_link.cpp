#include "host/view_link.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "machine/headless/script.h"

namespace host {

namespace {

struct StyleName {
  const char* word;
  RenderStyle style;
};
constexpr StyleName kStyleNames[] = {{"plastic", PhongPlastic}, {"metal", Metal}, {"texture", PhongTexture}};

const char* styleWord(RenderStyle style) {
  for (const StyleName& s : kStyleNames)
    if (s.style == style) return s.word;
  return "plastic";
}

// The numbered fields: each one's name, range and place in a StartView.
struct NumberField {
  const char* name;
  int low;
  int high;
  int16_t* (*place)(StartView&);
};
constexpr NumberField kNumberFields[] = {
    {"bump", 0, 1, [](StartView& s) { return &s.view.bumpOn; }},
    {"fill", 0, 1, [](StartView& s) { return &s.view.fillOn; }},
    {"rotate", 0, 1, [](StartView& s) { return &s.view.rotateOn; }},
    {"distance", kMinDistance, kMaxDistance, [](StartView& s) { return &s.view.viewDistance; }},
    {"speedX", -kMaxSpeed, kMaxSpeed, [](StartView& s) { return &s.speeds.speedX; }},
    {"speedY", -kMaxSpeed, kMaxSpeed, [](StartView& s) { return &s.speeds.speedY; }},
    {"angleX", 0, 511, [](StartView& s) { return &s.view.angleX; }},
    {"angleY", 0, 511, [](StartView& s) { return &s.view.angleY; }},
};

// A decimal integer, a '-' allowed in front; no '+', no spaces, no leading zeros to hide a length.
std::optional<int> wholeNumber(std::string_view text) {
  const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string viewLinkText(const View& view, const LoopSpeeds& speeds) {
  std::string text = std::string("style=") + styleWord(view.renderStyle);
  StartView start{view, speeds};
  for (const NumberField& field : kNumberFields)
    text += std::string("&") + field.name + "=" + std::to_string(*field.place(start));
  return text;
}

std::optional<StartView> parseViewLink(const std::string& text, std::string& error) {
  StartView start = StartView::usual();
  std::string seen = "&";  // the names given so far, each followed by '&'
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (pair.empty()) continue;  // "a=1&&b=2" or a trailing '&'
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      error = "'" + machine::quoted(std::string(pair)) + "' is not NAME=VALUE";
      return std::nullopt;
    }
    const std::string name(pair.substr(0, equals));
    const std::string_view value = pair.substr(equals + 1);
    if (seen.find("&" + name + "&") != std::string::npos) {
      error = "'" + machine::quoted(std::string(name)) + "' is given twice";
      return std::nullopt;
    }
    seen += name + "&";
    if (name == "style") {
      bool known = false;
      for (const StyleName& s : kStyleNames) {
        if (value == s.word) {
          start.view.renderStyle = s.style;
          known = true;
        }
      }
      if (!known) {
        error = "style must be plastic, metal or texture, not '" + machine::quoted(std::string(value)) + "'";
        return std::nullopt;
      }
      continue;
    }
    const NumberField* field = nullptr;
    for (const NumberField& f : kNumberFields)
      if (name == f.name) field = &f;
    if (!field) {
      error = "'" + machine::quoted(std::string(name)) + "' is not a part of a view";
      return std::nullopt;
    }
    const std::optional<int> number = wholeNumber(value);
    if (!number || *number < field->low || *number > field->high) {
      error = name + " must be a whole number from " + std::to_string(field->low) + " to " + std::to_string(field->high) +
              ", not '" + machine::quoted(std::string(value)) + "'";
      return std::nullopt;
    }
    *field->place(start) = static_cast<int16_t>(*number);
  }
  return start;
}

}  // namespace host
