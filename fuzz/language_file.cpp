// Language files on hostile input: any bytes give a table, and the table keeps the
// grammar's promises (keys are non-empty runs without whitespace, values hold no line
// end). A translator loaded from the same bytes holds the last value of every key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/paths.h"
#include "fuzz/input_file.h"
#include "skinner/skin/language_file.h"
#include "skinner/skin/string_translator.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = liba::decode_language_bytes(bytes);
  std::map<std::u16string, std::u16string> last;
  liba::parse_language_text(text, [&](std::u16string_view key, std::u16string_view value) {
    check(!key.empty(), "keys are not empty");
    for (char16_t c : key) check(!liba::is_language_space(c), "keys hold no whitespace");
    for (char16_t c : value) check(c != u'\r' && c != u'\n', "values hold no line end");
    check(key.data() >= text.data() && value.data() + value.size() <= text.data() + text.size(), "views into the text");
    last.insert_or_assign(std::u16string(key), std::u16string(value));
  });

  static const fuzz::ScratchFolder folder;
  const std::string path = (folder.path() / "language.lng").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  liba::StringTranslator translator;
  check(translator.load(os::from_native_path(path)), "an existing file loads");
  std::filesystem::remove(path);  // libFuzzer may end without running atexit handlers
  check(translator.table().size() == last.size(), "one entry per key");
  for (const auto& [key, value] : last) check(translator.translate(key, u"\uFFFF") == value, "the last value wins");
  return 0;
}
