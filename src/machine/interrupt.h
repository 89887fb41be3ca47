// Ctrl+C (SIGINT) and SIGTERM while a window or a terminal shows the machine: the
// handler only raises a flag,
// which the backend reads whenever it serves the person, and the program then ends
// as a quit request would.
#pragma once

namespace machine {

void catchInterrupts();    // installs the handler
void releaseInterrupts();  // puts the previous handlers back
// Whether an interrupt came since the last call.
bool takeInterrupt();

}  // namespace machine
