// A small JSON reader for the tests of the program's JSON output.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Just enough JSON for the program's own output (the benchmark's, the X-ray's): objects,
// arrays, strings without escapes, numbers, true, false and null. A syntax error fails the test.
struct Json {
  enum Kind { Object, Array, String, Number, Bool, Null } kind = Number;
  std::map<std::string, Json> fields;
  std::vector<Json> items;
  std::string text;
  double number = 0;
  bool truth = false;
  const Json& operator[](const std::string& key) const {
    static const Json missing;
    const auto it = fields.find(key);
    EXPECT_NE(it, fields.end()) << "no field " << key;
    return it == fields.end() ? missing : it->second;
  }
};

class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : text_(text) {}
  bool parse(Json& out) {
    const bool ok = value(out);
    space();
    return ok && at_ == text_.size();
  }

 private:
  void space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(char c) {
    space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool string(std::string& out) {
    if (!take('"')) return false;
    const size_t end = text_.find('"', at_);
    if (end == std::string::npos) return false;
    out = text_.substr(at_, end - at_);
    at_ = end + 1;
    return out.find('\\') == std::string::npos;
  }
  bool value(Json& out) {
    space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      out.kind = Json::Object;
      ++at_;
      if (take('}')) return true;
      do {
        std::string key;
        Json field;
        if (!string(key) || !take(':') || !value(field)) return false;
        out.fields[key] = field;
      } while (take(','));
      return take('}');
    }
    if (c == '[') {
      out.kind = Json::Array;
      ++at_;
      if (take(']')) return true;
      do {
        Json item;
        if (!value(item)) return false;
        out.items.push_back(item);
      } while (take(','));
      return take(']');
    }
    if (c == '"') {
      out.kind = Json::String;
      return string(out.text);
    }
    for (const char* word : {"true", "false", "null"}) {
      if (text_.compare(at_, std::string(word).size(), word) == 0) {
        out.kind = word[0] == 'n' ? Json::Null : Json::Bool;
        out.truth = word[0] == 't';
        at_ += std::string(word).size();
        return true;
      }
    }
    out.kind = Json::Number;
    const char* from = text_.c_str() + at_;
    char* end = nullptr;
    out.number = std::strtod(from, &end);
    if (end == from) return false;
    at_ += size_t(end - from);
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
};

