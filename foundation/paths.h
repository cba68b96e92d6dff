#pragma once
// Path macros and path operations. Paths are Linux paths: the macros stand for '/' paths,
// path_join puts '/' between folder and name, and expansion leaves the rest of a path as
// it is. The operations that look for a separator take '\' or '/' alike, and comparisons
// treat the two as one; a '\' that reaches the system is a character of a name.
//
// Threads: every operation may be called from any thread. The macro values are computed
// once, at start-up, and never change.
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// The macros in their order of matching, and the value each stands for now.
struct PathMacro {
  std::u16string_view name;
  std::u16string value;
};
// "%app_full_name%", "%app_path%", "%app_name%", "%my_documents%", "%windows%",
// "%startup%", "%programs%", "%start_menu%", "%program_files%".
const PathMacro* path_macros(std::size_t& count);

std::u16string expand_macros(std::u16string_view path);
std::u16string strip_trailing_separator(std::u16string_view path);
std::u16string normalise_path(std::u16string_view path);
bool same_path(std::u16string_view a, std::u16string_view b);
bool path_starts_with(std::u16string_view prefix, std::u16string_view path);
std::u16string path_directory(std::u16string_view path);
std::u16string path_file_name(std::u16string_view path);
std::u16string path_extension(std::u16string_view path);
std::u16string path_without_extension(std::u16string_view path);
std::u16string path_parent(std::u16string_view path);
std::u16string path_name_without_extension(std::u16string_view path);
std::u16string path_join(std::u16string_view directory, std::u16string_view name);

inline bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// The path as the operating system takes it: macros expanded, the name's bytes (UTF-8,
// and each U+DC80..U+DCFF unit back to the byte it stands for).
std::string native_path(std::u16string_view path);
// A native path as the program's string, byte for byte (liba::file_name_to_utf16):
// native_path gives the same bytes back.
std::u16string from_native_path(std::string_view native);

}  // namespace os
