// The sentences lumivo-import says about what it read and what it made of it.
#pragma once
#include <ostream>
#include <string>

#include "make_assets/asset_format.h"
#include "mesh_import.h"

namespace lumivo_import {

void reportMesh(std::ostream& out, const std::string& path, const MeshReport& report, const assetkit::Mesh& mesh,
                bool doubleSided);

}  // namespace lumivo_import
