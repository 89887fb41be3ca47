// The rectangle copy between 64 KB buffers and the whole-image copy.
#pragma once
#include "platform/types.h"

// source and destination are two different 64 KB buffers.
void copyRect(const uint8_t* source, uint8_t* destination, ScreenRect rect);
void copyScreen(const uint8_t* source, uint8_t* destination);
