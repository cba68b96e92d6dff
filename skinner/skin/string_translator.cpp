#include "skinner/skin/string_translator.h"

#include <vector>

#include "foundation/file.h"
#include "skinner/skin/language_file.h"

namespace liba {

StringTranslator::StringTranslator(std::u16string_view path) { load(path); }

StringTranslator::~StringTranslator() = default;

bool StringTranslator::load(std::u16string_view path) {
  os::File file(path, os::Read);
  if (!file.is_ok()) return false;
  // The whole file is read; a short read keeps what arrived.
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  bytes.resize(static_cast<std::size_t>(file.read(bytes.data(), static_cast<std::int32_t>(bytes.size()))));
  parse_language_text(decode_language_bytes(bytes), [this](std::u16string_view key, std::u16string_view value) {
    table_.insert_or_assign(std::u16string(key), std::u16string(value));
  });
  path_ = std::u16string(path);
  return true;
}

std::u16string StringTranslator::translate(std::u16string_view key, std::u16string_view default_text) const {
  auto it = table_.find(key);
  return it != table_.end() ? it->second : std::u16string(default_text);
}

}  // namespace liba
