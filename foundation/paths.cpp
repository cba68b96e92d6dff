/*
 * Builds the path macro table once, from the executable's path and the user's base folders, and
 * provides path helpers that work on UTF-16 strings. expand_macros replaces one macro at the start
 * of a path. The other helpers find the last '\' or '/' to split a path into folder, name and
 * extension. Comparisons go through normalise_path, which expands macros, drops one trailing
 * separator, lowercases and turns '\' into '/'. native_path and from_native_path convert between
 * these strings and the system's bytes.
 */
#include "foundation/paths.h"

#include "foundation/text.h"
#include "platform/system/system.h"

namespace os {
namespace {

struct MacroTable {
  PathMacro macros[9];
  MacroTable() {
    const std::string exe = platform::sys::executable_path();
    // The folder excludes the last '/' and the name follows it: "/opt/tw/tunewell" gives "/opt/tw"
    // and "tunewell". With no '/', the folder is empty and the name is the whole path.
    const std::string exe_dir = exe.substr(0, exe.find_last_of('/') == std::string::npos ? 0 : exe.find_last_of('/'));
    const std::string exe_name = exe.substr(exe.find_last_of('/') == std::string::npos ? 0 : exe.find_last_of('/') + 1);
    const std::string config = platform::sys::config_home();
    const std::string applications = platform::sys::data_home() + "/applications";
    macros[0] = {u"%app_full_name%", from_native_path(exe)};
    macros[1] = {u"%app_path%", from_native_path(exe_dir)};
    macros[2] = {u"%app_name%", from_native_path(exe_name)};
    macros[3] = {u"%my_documents%", from_native_path(platform::sys::user_dir("DOCUMENTS", "Documents"))};
    macros[4] = {u"%windows%", from_native_path("/usr/share")};
    macros[5] = {u"%startup%", from_native_path(config + "/autostart")};
    macros[6] = {u"%programs%", from_native_path(applications)};
    macros[7] = {u"%start_menu%", from_native_path(applications)};
    macros[8] = {u"%program_files%", from_native_path("/opt")};
  }
};

const MacroTable& macro_table() {
  static const MacroTable table;
  return table;
}

// Computed by static initialisation, before main runs, like the start-up values.
[[maybe_unused]] const MacroTable& start_up_values = macro_table();

// Scans from the end and returns the index of the last '\' or '/', or npos when there is none.
std::size_t last_separator(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (is_separator(path[i - 1])) return i - 1;
  return std::u16string_view::npos;
}

// The dot that begins the extension: the last '.', if it follows the last separator.
std::size_t extension_dot(std::u16string_view path) {
  std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return dot;
  std::size_t sep = last_separator(path);
  // "a/b.txt" gives the dot at 3. In "dir.v2/file" the dot (3) lies before the separator (6), so
  // the result is npos and there is no extension.
  return (sep == std::u16string_view::npos || dot > sep) ? dot : std::u16string_view::npos;
}

}  // namespace

const PathMacro* path_macros(std::size_t& count) {
  // The count matches the fixed size of the macros array.
  count = 9;
  return macro_table().macros;
}

std::u16string expand_macros(std::u16string_view path) {
  std::u16string out;
  std::size_t rest = 0;
  for (const PathMacro& m : macro_table().macros) {
    // A macro is matched only at the very start of the path and with exact case. The first match
    // wins, and any later "%...%" stays literal.
    if (path.substr(0, m.name.size()) == m.name) {
      out = m.value;
      rest = m.name.size();
      break;
    }
  }
  out.append(path.substr(rest));
  return out;
}

std::u16string strip_trailing_separator(std::u16string_view path) {
  // Only one separator is removed: "a//" becomes "a/".
  if (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  return std::u16string(path);
}

std::u16string normalise_path(std::u16string_view path) {
  std::u16string out = liba::to_lower(strip_trailing_separator(expand_macros(path)));
  for (char16_t& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

bool same_path(std::u16string_view a, std::u16string_view b) { return normalise_path(a) == normalise_path(b); }

bool path_starts_with(std::u16string_view prefix, std::u16string_view path) {
  // Compares characters, not whole names: "/Op" is a prefix of "/opt/x".
  if (path.size() < prefix.size()) return false;
  return same_path(path.substr(0, prefix.size()), prefix);
}

std::u16string path_directory(std::u16string_view path) {
  std::size_t sep = last_separator(path);
  // The folder keeps its trailing separator: "a/b.txt" gives "a/".
  return sep == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, sep + 1));
}

std::u16string path_file_name(std::u16string_view path) {
  std::size_t sep = last_separator(path);
  return std::u16string(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

std::u16string path_extension(std::u16string_view path) {
  std::size_t dot = extension_dot(path);
  return dot == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(dot + 1));
}

std::u16string path_without_extension(std::u16string_view path) {
  std::size_t dot = extension_dot(path);
  return std::u16string(dot == std::u16string_view::npos ? path : path.substr(0, dot));
}

// Stripping first makes "a/b/" give "a/" rather than "a/b/".
std::u16string path_parent(std::u16string_view path) { return path_directory(strip_trailing_separator(path)); }

std::u16string path_name_without_extension(std::u16string_view path) {
  return path_without_extension(path_file_name(path));
}

std::u16string path_join(std::u16string_view directory, std::u16string_view name) {
  if (directory.empty()) return std::u16string(name);
  // "a/" and "b" give "a/b". An empty folder gives the name alone.
  return strip_trailing_separator(directory) + u"/" + std::u16string(name);
}

std::string native_path(std::u16string_view path) { return liba::utf16_to_file_name(expand_macros(path)); }

std::u16string from_native_path(std::string_view native) { return liba::file_name_to_utf16(native); }

}  // namespace os
