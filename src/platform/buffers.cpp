#include "platform/buffers.h"

Buffers state::buffers;
