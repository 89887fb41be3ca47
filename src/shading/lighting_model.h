// The one scalar lighting function under the palettes and the shade table.
#pragma once

float lightingModel(float component, float specular, float intensity, float ambient, float theta);
