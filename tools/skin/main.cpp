// tunewell-skin: compiles skin sources and dumps compiled skins (see skin_tool.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/skin/skin_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return skintool::run_skin_tool(args, std::cout, std::cerr);
}
