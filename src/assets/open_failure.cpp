#include "assets/open_failure.h"

#include <cstdio>

#include "platform/fatal.h"
#include "platform/pc.h"

void reportOpenFailure(const char* name, const char* failure) {
  if (isDirectoryEntry(name)) {
    char message[96];
    std::snprintf(message, sizeof message, "   *** '%s' is a directory, not a file", name);
    reportInitFailure(message);
  }
  reportInitFailure(failure);
}
