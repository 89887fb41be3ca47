// The demo's single fatal path, shared by the initialisation and the loaders.
#pragma once

// Prints the message and the failure line, waits for a key and ends the program.
[[noreturn]] void reportInitFailure(const char* message);
