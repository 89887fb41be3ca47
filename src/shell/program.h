// The demo from the banner to the statistics.
#pragma once
#include "shell/start_view.h"

// Returns the exit status of a normal end; a fatal report ends the program inside.
// With `start`, the frame loop starts in that view instead of the usual one.
int runDemo(const StartView* start = nullptr);
