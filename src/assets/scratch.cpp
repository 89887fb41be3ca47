#include "assets/scratch.h"

ScratchArea state::scratchArea;
