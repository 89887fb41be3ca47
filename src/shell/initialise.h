// The one-time set-up between the start key and the first frame, and the single fatal path.
#pragma once

void initialise();

// Prints the message and the failure line, waits for a key and ends the program.
[[noreturn]] void reportInitFailure(const char* message);
