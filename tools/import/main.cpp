#include <iostream>

#include "import_tool.h"

int main(int argc, char** argv) { return lumivo_import::runImport(argc, argv, std::cout, std::cerr); }
