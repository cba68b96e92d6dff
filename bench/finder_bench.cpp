// The recursive finder over a music library: 2,000 folders (40 artists of 49 albums,
// plus the 40 artist folders) holding 10 files each, 20,000 files, walked as the playlist
// walks a folder in subfolder mode (masks "*", recursive). Prints the files and folders
// reported and the wall time of one walk (median of the repeats).
//
// System calls per folder are counted from outside (bench/finder_bench.sh runs this under
// strace -c -f with two repeat counts and divides the difference).
//
// Usage: bench_finder_bench [--tree DIR] [--make-tree DIR] [--repeat N]
//   --make-tree DIR  create the tree in DIR (which must not exist) and end
//   --tree DIR       walk the tree in DIR instead of making one in a temporary folder
//   --repeat N       walks to time (default 20); 0 walks nothing
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/finder.h"
#include "foundation/paths.h"

namespace {

constexpr int artists = 40;
constexpr int albums_per_artist = 49;
constexpr int files_per_folder = 10;

bool make_tree(const std::filesystem::path& root) {
  std::error_code error;
  if (!std::filesystem::create_directory(root, error)) return false;
  auto fill = [](const std::filesystem::path& folder) {
    for (int f = 0; f < files_per_folder; ++f)
      std::ofstream(folder / ("track " + std::to_string(f + 1) + ".mp3")).put('\0');
  };
  for (int a = 0; a < artists; ++a) {
    const std::filesystem::path artist = root / ("artist " + std::to_string(a));
    std::filesystem::create_directory(artist, error);
    fill(artist);
    for (int b = 0; b < albums_per_artist; ++b) {
      const std::filesystem::path album = artist / ("album " + std::to_string(b));
      std::filesystem::create_directory(album, error);
      fill(album);
    }
  }
  return !error;
}

class CountingFinder : public os::Finder {
 public:
  long files = 0;
  long folders = 0;

 protected:
  bool on_file(const std::u16string&) override {
    ++files;
    return true;
  }
  bool on_folder(const std::u16string&) override {
    ++folders;
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string tree;
  int repeat = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--make-tree" && i + 1 < argc) {
      const bool made = make_tree(argv[++i]);
      if (!made) std::fprintf(stderr, "bench_finder_bench: cannot make the tree in %s\n", argv[i]);
      return made ? 0 : 1;
    } else if (a == "--tree" && i + 1 < argc) {
      tree = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(0, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_finder_bench [--tree DIR] [--make-tree DIR] [--repeat N]\n");
      return 2;
    }
  }

  std::filesystem::path temporary;
  if (tree.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tunewell-finder-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    temporary = pattern;
    tree = (temporary / "library").string();
    if (!make_tree(tree)) return 1;
  }

  std::vector<double> ms;
  long files = 0, folders = 0;
  for (int r = 0; r < repeat; ++r) {
    CountingFinder finder;
    const auto start = std::chrono::steady_clock::now();
    finder.find(os::from_native_path(tree), u"*", u"*", true);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    files = finder.files;
    folders = finder.folders;
  }
  if (!temporary.empty()) {
    std::error_code error;
    std::filesystem::remove_all(temporary, error);
  }
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  std::printf("finder: %ld files in %ld folders, one recursive walk %.2f ms (median of %d, best %.2f ms)\n",
              files, folders, ms[ms.size() / 2], repeat, ms.front());
  return files == long{artists} * (albums_per_artist + 1) * files_per_folder ? 0 : 1;
}
