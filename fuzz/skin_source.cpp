// Skin sources on hostile input, through `tunewell-skin compile` as a skin designer runs
// it: the source is written into a folder that holds a few picture files (BMP images with
// a mask and a magnified variant, a JPEG, a PNG, a damaged BMP), so that declared pictures
// can be found, measured and packed. A source the compiler refuses gives one line naming
// the file; a source it accepts gives a skin that `dump` reads back into a source which
// compiles to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/input_file.h"
#include "tools/skin/skin_tool.h"

namespace {

using fuzz::scratch;
using fuzz::check;
using fuzz::contents;

void put(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One line, ending the text, that begins with the file it is about.
bool one_line_about(const std::string& text, const std::string& file) {
  return !text.empty() && text.find('\n') == text.size() - 1 && text.compare(0, file.size(), file) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path source = TUNEWELL_SOURCE_DIR;
  const std::filesystem::path& folder = scratch().path();
  const std::filesystem::path fixtures = source / "tests/fixtures";
  for (const char* name : {"button.bmp", "button_1.bmp", "button_x2.bmp"})
    std::filesystem::copy_file(fixtures / "skins/variants" / name, folder / name);
  std::filesystem::copy_file(fixtures / "skins/worked_example/main.bmp", folder / "main.bmp");
  std::filesystem::copy_file(fixtures / "skinner/grey_8x8.jpg", folder / "photo.jpg");
  std::filesystem::copy_file(source / "fuzz/seeds/png_decoder/rgb8_paeth.png", folder / "icon.png");
  put(folder / "broken.bmp", contents(fixtures / "skins/worked_example/main.bmp").substr(0, 60));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::filesystem::path& folder = scratch().path();
  const std::string source = (folder / "skin.xml").string();
  const std::string skin = (folder / "skin.skin").string();
  put(source, std::string(reinterpret_cast<const char*>(data), size));
  std::filesystem::remove(skin);

  std::ostringstream err;
  if (skintool::compile_skin(source, skin, err) != 0) {
    if (!one_line_about(err.str(), source)) std::fprintf(stderr, "refusal: [%s]\n", err.str().c_str());
    check(one_line_about(err.str(), source), "a refusal is one line naming the source");
    check(!std::filesystem::exists(skin), "a refused source writes no skin");
    return 0;
  }
  check(err.str().empty(), "a compiled source says nothing");

  std::ostringstream dumped, warnings;
  check(skintool::dump_skin(skin, dumped, warnings) == 0, "a compiled skin dumps");
  if (!warnings.str().empty()) return 0;  // what the dump could not say in a source
  const std::string again_source = (folder / "again.xml").string();
  const std::string again_skin = (folder / "again.skin").string();
  put(again_source, dumped.str());
  std::ostringstream again_err;
  const int again = skintool::compile_skin(again_source, again_skin, again_err);
  if (again != 0) std::fprintf(stderr, "%s", again_err.str().c_str());
  check(again == 0, "a dumped skin compiles");
  check(contents(again_skin) == contents(skin), "and compiles to the same bytes");
  return 0;
}
