// The four binary mesh files, read once during initialisation.
#pragma once
#include "assets/object.h"

void loadMesh(Object& object);
