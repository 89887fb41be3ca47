// All three sides of the emulated PC at once, for the files that have not yet moved
// to the header of their own side: program_services.h (the program), backend_interface.h
// (the backends) or host_setup.h (the host).
#pragma once
#include "machine/backend_interface.h"
#include "machine/host_setup.h"
#include "machine/program_services.h"
