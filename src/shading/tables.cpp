#include "shading/tables.h"

ShadingTables state::tables;
