// Asks the terminal on standard input and output what it can draw (terminal_answers.h),
// waiting a bounded time for the answers, so that a terminal that answers nothing costs
// only the wait.
#pragma once
#include "machine/terminal/terminal_answers.h"

namespace machine::terminal {

constexpr int kAnswerWaitMs = 500;

// Sends the queries and reads until the attributes are answered or the wait is over.
TerminalAnswers askTheTerminal(int waitMs = kAnswerWaitMs);

}  // namespace machine::terminal
