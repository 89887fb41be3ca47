#include "assets/scratch.h"

ScratchArea scratchArea;
