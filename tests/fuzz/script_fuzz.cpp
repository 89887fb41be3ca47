// The headless script parser: any text gives commands or one message, never both, and
// every command is one the driver can run.
#include <string>

#include "fuzz_support.h"
#include "machine/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const machine::ScriptParse parsed = machine::parseScript(text);
  if (!parsed.error.empty()) {
    fuzz::check(parsed.error.rfind("script command ", 0) == 0, "a message names the command");
    fuzz::check(parsed.error.size() < 300, "a message is one short line, whatever the command's length");
    for (const char c : parsed.error) {
      const auto byte = static_cast<unsigned char>(c);
      fuzz::check((byte >= 0x20 && byte != 0x7F) || byte == '\t', "a message quotes no control byte");
    }
    return 0;
  }
  for (const machine::ScriptCommand& command : parsed.commands) {
    switch (command.kind) {
      case machine::ScriptCommand::Key:
        fuzz::check(command.value <= 255, "a key is one byte");
        break;
      case machine::ScriptCommand::Frames:
        fuzz::check(command.value <= 100000000, "frames stay in their range");
        break;
      case machine::ScriptCommand::Shot:
      case machine::ScriptCommand::Xray:
        fuzz::check(!command.file.empty() && command.file.find_first_of(" \t;\n\r") == std::string::npos,
                    "a shot names one word");
        break;
    }
  }
  // The same words spelt as keys agree with the parser.
  const auto code = machine::keyCode(text);
  const auto asCommand = machine::parseScript("key " + text);
  if (code && text.find_first_of(" \t\n\r\v\f;") == std::string::npos) {
    fuzz::check(asCommand.error.empty() && asCommand.commands.size() == 1 && asCommand.commands[0].value == *code,
                "a key's spelling parses as that key");
  }
  return 0;
}
