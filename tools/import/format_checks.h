// What the model reader does not check itself, looked for in the file before it is read:
// OBJ records that name elements the file does not have or hold numbers that are not
// finite, PLY headers that are not well formed, glTF extensions a file requires that the reader does not have,
// GLB lengths beyond the file and sparse accessors without a count.
#pragma once
#include <string>

namespace lumivo_import {

// False with `error` naming the file and the line.
bool checkObjRecords(const std::string& path, std::string& error);

// False with `error` naming the file and the line of a PLY header that is not well formed:
// only a header of known keywords, types and counts, ended by end_header, reaches the reader.
bool checkPlyHeader(const std::string& path, std::string& error);

// False with `error` naming the file and the first required extension that cannot be read, a GLB
// length the file does not hold, or a sparse accessor without its count.
bool checkGltfExtensions(const std::string& path, std::string& error);

}  // namespace lumivo_import
