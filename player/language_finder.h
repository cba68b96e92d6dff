#pragma once
// The language files beside the program, for the main menu's "Language" submenu.
//
// Threads: the user-interface thread only.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/finder.h"

namespace player {

class LanguageFinder : public os::Finder {
 public:
  // The names of the "*.lng" files (any case) of the folder, not of its subfolders, in
  // the path order (by name without regard to case), so the menu keeps its order from
  // run to run.
  std::vector<std::u16string> find_names(std::u16string_view folder);

  bool on_file(const std::u16string& path) override;

  // The paths found by the finder so far, as it reported them.
  const std::vector<std::u16string>& paths() const { return paths_; }

 private:
  std::vector<std::u16string> paths_;
};

}  // namespace player
