#include "machine/terminal/ask_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace machine::terminal {

TerminalAnswers askTheTerminal(int waitMs) {
  const std::string queries = pixelQueries();
  if (write(STDOUT_FILENO, queries.data(), queries.size()) != ssize_t(queries.size())) return {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::string bytes;
  for (;;) {
    const TerminalAnswers answers = readTerminalAnswers(bytes);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (answers.attributesAnswered || left.count() <= 0) return answers;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, int(left.count())) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) return readTerminalAnswers(bytes);  // the terminal is gone
    bytes.append(chunk, size_t(got));
  }
}

}  // namespace machine::terminal
