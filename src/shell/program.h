// The demo from the banner to the statistics.
#pragma once

// Returns the exit status of a normal end; a fatal report ends the program inside.
int runDemo();
