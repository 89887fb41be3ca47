// A file dropped onto the demo's window: a model becomes the object, an image the
// texture, of a new set made from the set shown now, in a folder of the user's data home.
#pragma once
#include <string>

namespace lumivo_import {

// $XDG_DATA_HOME/lumivo/imports, else ~/.local/share/lumivo/imports; empty when neither is set.
std::string importsDirectory();

struct DropResult {
  bool ok = false;
  std::string setDirectory;  // the new set, when ok
  std::string message;       // one line for the screen: what was made, or why nothing was
};

// Makes importsRoot/NAME from the nine files of `currentSet` with the dropped file's
// part replaced: NAME is the model's name, or the current set's name and the image's;
// NAME-2, NAME-3 ... when a set of that name is there already.
DropResult importDropped(const std::string& dropped, const std::string& currentSet, const std::string& importsRoot);

}  // namespace lumivo_import
