// The one-time set-up between the start key and the first frame, and the single fatal path.
#pragma once

// Allocates the six buffers, loads the files and builds the tables, with a progress
// dot between the steps, then enters mode 13h; a failure ends the program.
void initialise();
