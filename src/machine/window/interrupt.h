// Ctrl+C (SIGINT) and SIGTERM while the window runs: the handler only raises a flag,
// which the backend reads whenever it serves the window, and the program then ends
// as closing the window would. The terminal's settings are never touched.
#pragma once

namespace machine::window {

void catchInterrupts();    // installs the handler
void releaseInterrupts();  // puts the previous handlers back
// Whether an interrupt came since the last call.
bool takeInterrupt();

}  // namespace machine::window
