#include <gtest/gtest.h>

#include "machine/headless/script.h"

using machine::parseScript;
using machine::ScriptCommand;

TEST(Script, ReadsEveryCommandAndSeparator) {
  const auto parsed = parseScript("key m; frames 3\nshot out.png;;\r\n key esc ; key 0;key 113; key Q");
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.commands.size(), 7u);
  EXPECT_EQ(parsed.commands[0].kind, ScriptCommand::Key);
  EXPECT_EQ(parsed.commands[0].value, 'm');
  EXPECT_EQ(parsed.commands[1].kind, ScriptCommand::Frames);
  EXPECT_EQ(parsed.commands[1].value, 3u);
  EXPECT_EQ(parsed.commands[2].kind, ScriptCommand::Shot);
  EXPECT_EQ(parsed.commands[2].file, "out.png");
  EXPECT_EQ(parsed.commands[3].value, 27u);
  EXPECT_EQ(parsed.commands[4].value, 0u);
  EXPECT_EQ(parsed.commands[5].value, 113u);
  EXPECT_EQ(parsed.commands[6].value, 'Q');
}

TEST(Script, KeySpellings) {
  const struct {
    const char* word;
    int code;  // -1: not a key
  } cases[] = {{"esc", 27}, {"space", 32}, {"enter", 13}, {"a", 'a'}, {"+", '+'},
               {"7", 7},    {"255", 255}, {"256", -1},  {"ab", -1}, {"-1", -1}};
  for (const auto& c : cases) {
    const auto code = machine::keyCode(c.word);
    if (c.code < 0)
      EXPECT_FALSE(code.has_value()) << c.word;
    else
      EXPECT_EQ(code.value_or(0), c.code) << c.word;
  }
}

TEST(Script, ErrorsNameTheCommand) {
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"frames 2; jump 3", "script command 2 (\" jump 3\"): unknown command 'jump'"},
      {"key", "key takes one key"},
      {"key nope", "unknown key 'nope'"},
      {"frames", "frames takes a number"},
      {"frames -3", "frames takes a number"},
      {"frames 99999999999", "frames takes a number"},
      {"shot", "shot takes one file name"},
      {"shot a.png b.png", "shot takes one file name"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseScript(c.script);
    EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << c.script << " -> " << parsed.error;
  }
}

// A message quotes a bounded part of the script, and never a control byte as it is: an
// escape sequence would act on the terminal, a NUL cut the message short.
TEST(Script, ErrorsQuoteABoundedPrintablePartOfTheCommand) {
  const std::string huge = "dance " + std::string(1 << 20, 'x');
  const std::string withNul = std::string("dance\0on", 8);
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {huge, "(\"dance xxxx"},
      {huge, "... (1048582 bytes in all)\"): unknown command 'dance'"},
      {"key " + std::string(5000, 'k'), "unknown key 'kkkkkkkkkkkkkkkkkkkk... (5000 bytes in all)'"},
      {"\x1b[2J\x07", "(\"\\x1b[2J\\x07\"): unknown command '\\x1b[2J\\x07'"},
      {withNul, "(\"dance\\x00on\"): unknown command 'dance\\x00on'"},
      {"shot " + std::string(5000, 'p') + ".png", "shot's file name is longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    const std::string error = parseScript(c.script).error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 400u);
    for (const char byte : error) EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) << error;
  }
}

TEST(Script, EmptyScriptHasNoCommands) {
  const auto parsed = parseScript(" ;\n; ");
  EXPECT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.commands.empty());
}
