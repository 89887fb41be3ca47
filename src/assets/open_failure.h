// The report of a data file that did not open: a directory in its place is named as
// such, anything else gets the loader's own message.
#pragma once

[[noreturn]] void reportOpenFailure(const char* name, const char* failure);
