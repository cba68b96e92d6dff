/*
 * Loads a language file into a map from keys to translated texts, where `load` reads, decodes and
 * parses the file and `translate` looks texts up in it.
 */
#include "skinner/skin/string_translator.h"

#include <string_view>
#include <vector>

#include "skinner/skin/language_file.h"

namespace liba {

StringTranslator::StringTranslator(std::u16string_view path) { load(path); }

StringTranslator::~StringTranslator() = default;

bool StringTranslator::load(std::u16string_view path) {
  std::vector<std::uint8_t> bytes;
  // On a failed read, returns before touching `table_` or `path_`.
  if (read_whole_file(path, file_cap, bytes) != WholeRead::ok) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  parse_language_text(decode_language_bytes(text), [this](std::u16string_view key, std::u16string_view value) {
    // A later entry with an equal key, from this file or a later load, replaces the earlier one.
    table_.insert_or_assign(std::u16string(key), std::u16string(value));
  });
  path_ = std::u16string(path);
  return true;
}

std::u16string StringTranslator::translate(std::u16string_view key, std::u16string_view default_text) const {
  // The map's `std::less<>` lets `find` take the `string_view` without building a string.
  auto it = table_.find(key);
  return it != table_.end() ? it->second : std::u16string(default_text);
}

}  // namespace liba
