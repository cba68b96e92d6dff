#pragma once
// A table of translations of user-visible texts, loaded from a language file
// (language_file.h). Keys are ordered by their UTF-16 units, case-sensitive.
//
// Threads: main thread only.
#include <map>
#include <string>
#include <string_view>

#include "foundation/whole_file.h"

namespace liba {

class StringTranslator {
 public:
  // 4 MiB: a language file holds a few hundred short texts, some tens of KiB even in
  // UTF-16; a hundred times that is no language file.
  static constexpr FileCap file_cap{4 << 20, u"language file"};

  StringTranslator() = default;
  // As the default constructor, then load(path).
  explicit StringTranslator(std::u16string_view path);
  virtual ~StringTranslator();

  // False when the file cannot be opened or read whole (larger than file_cap, or a short
  // read: both logged), and the table is left as it was; otherwise adds the file's
  // entries, replacing equal keys, remembers the path and returns true.
  bool load(std::u16string_view path);

  // The translation of the key, or the default when it has none.
  std::u16string translate(std::u16string_view key, std::u16string_view default_text) const;
  // The path of the file loaded, as passed (macros unexpanded); empty when none was.
  const std::u16string& path() const { return path_; }
  const std::map<std::u16string, std::u16string, std::less<>>& table() const { return table_; }

 private:
  std::map<std::u16string, std::u16string, std::less<>> table_;
  std::u16string path_;
};

}  // namespace liba
