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
#include "skinner/language_file.h"
#include "skinner/string_translator.h"

namespace {

std::string temporary_folder;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed folder where there is one: a file is written for every input.
  char pattern[] = "/dev/shm/fuzz-language-XXXXXX";
  char fallback[] = "/tmp/fuzz-skin-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) made = mkdtemp(fallback);
  if (!made) std::abort();
  temporary_folder = made;
  std::atexit([] { std::filesystem::remove_all(temporary_folder); });
  return 0;
}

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

  const std::string path = temporary_folder + "/language.lng";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  liba::StringTranslator translator;
  check(translator.load(os::from_native_path(path)), "an existing file loads");
  std::filesystem::remove(path);  // libFuzzer may end without running atexit handlers
  check(translator.table().size() == last.size(), "one entry per key");
  for (const auto& [key, value] : last) check(translator.translate(key, u"\uFFFF") == value, "the last value wins");
  return 0;
}
