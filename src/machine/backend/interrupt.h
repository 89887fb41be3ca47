// SIGINT (Ctrl+C), SIGTERM and SIGHUP while a backend runs the machine: the handler
// only counts the signal, which the backend takes whenever it serves the person or
// the frame loop, and the program then ends as a quit request would.
#pragma once

namespace machine {

void catchInterrupts();    // installs the handler
void releaseInterrupts();  // puts the previous handlers back
// Takes one signal that came since it was last asked, if any: two signals in a row are
// two requests even when both came before the backend looked.
bool takeInterrupt();

}  // namespace machine
