// The emulated PC as the host program sets it up around a run: the clock and the
// backend, the free memory, the current directory, the power-on state and the end.
#pragma once
#include <cstdint>
#include <string>

#include "machine/pc/backend_interface.h"

namespace machine {

// The clock and backend stay owned by the caller and must outlive the run; null puts
// back the machine's own (a virtual clock, and a backend that answers a wait with a space).
void attach(Clock* clock, Backend* backend);
void setFreeMemoryKb(uint32_t kilobytes);
void setDataDirectory(const std::string& directory);
void reset();  // power-on state: text mode, blank screen, empty queue

// The end of a run that returned normally: the backend finishes and streams are
// flushed, without leaving the process. Returns the status the run ends with: the
// program's, or a backend's failure (setFailureStatus) when the program's was 0.
int finish(int status);

// A notice of the host or a backend is about to be printed (on standard output or error,
// which share a terminal): when the program's last line on standard output is still
// open (the banner's prompt and its dots), it is ended first, so the notice starts a line.
void endOpenLine();

}  // namespace machine
