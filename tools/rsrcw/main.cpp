// rsrcw INPUT OUTPUT: compiles a module's resources (strings, cursors,
// icons, menus, accelerators, dialogs, version) from their text form into a C++ source that defines the module's
// resource table. Exit status 1, with the line and reason, for a bad input.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "resource_compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rsrcw INPUT OUTPUT\n";
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::cerr << "rsrcw: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << input.rdbuf();
  const rsrcw::CompileResult result = rsrcw::CompileResources(text.str());
  if (!result.error.empty()) {
    std::cerr << argv[1] << ": " << result.error << "\n";
    return 1;
  }
  // Written whole to a new file, then moved over the old one: a build
  // stopped half-way never leaves half a source behind.
  const std::string temporary = std::string(argv[2]) + ".part";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output << rsrcw::TableSource(result.table, argv[1]);
    if (!output.flush()) {
      std::cerr << "rsrcw: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << "rsrcw: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
