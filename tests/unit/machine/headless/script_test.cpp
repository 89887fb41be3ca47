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

// A message quotes a command in short and in printable bytes, whatever the script holds.
TEST(Script, MessagesQuoteACommandShortAndPrintable) {
  const std::string hundredBytes(100, 'x');
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {std::string("frames 2\0dance", 14), "script command 1 (\"frames 2\\x00dance\"): a NUL byte is part of no command"},
      {std::string("shot a.png\0b", 12), "script command 1 (\"shot a.png\\x00b\"): a NUL byte is part of no command"},
      {"key \x1b[2J", "script command 1 (\"key \\x1b[2J\"): unknown key '\\x1b[2J'"},
      {"key m; jump " + std::string(1000000, 'x'),
       "script command 2 (\" jump " + std::string(54, 'x') + "...\"): unknown command 'jump' (known: key, frames, shot, xray)"},
      {hundredBytes, "script command 1 (\"" + std::string(60, 'x') + "...\"): unknown command '" + std::string(60, 'x') +
                         "...' (known: key, frames, shot, xray)"},
      // Cut after a whole character: the two bytes of the e with an acute accent stay together.
      {"jump " + std::string(54, 'a') + "\xc3\xa9\xc3\xa9",
       "script command 1 (\"jump " + std::string(54, 'a') + "\xc3\xa9...\"): unknown command 'jump' (known: key, frames, shot, xray)"},
      // Bytes that only ever continue a character are cut all the same, at most 3 late.
      {"jump " + std::string(100, '\x80'),
       "script command 1 (\"jump " + std::string(58, '\x80') + "...\"): unknown command 'jump' (known: key, frames, shot, xray)"},
      // A shot's name no file could have is refused, not quoted whole in a later failure.
      {"shot " + std::string(5000, 'p'),
       "script command 1 (\"shot " + std::string(55, 'p') + "...\"): shot's file name is longer than 4096 bytes"},
      // Exactly at the limit: nothing cut.
      {"jump " + std::string(55, 'b'),
       "script command 1 (\"jump " + std::string(55, 'b') + "\"): unknown command 'jump' (known: key, frames, shot, xray)"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseScript(c.script).error, c.expected) << c.script.substr(0, 40);
}

TEST(Script, EmptyScriptHasNoCommands) {
  const auto parsed = parseScript(" ;\n; ");
  EXPECT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.commands.empty());
}
