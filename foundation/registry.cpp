#include "foundation/registry.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "foundation/text.h"
#include "platform/file_system/file_system.h"
#include "platform/system/system.h"

namespace os {
namespace {

constexpr std::u16string_view roots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                         u"HKEY_USERS"};

constexpr const char* file_header =
    "# Tunewell settings, one Name=value per line.\n"
    "# Log=1       writes a diagnostic log beside the program (<program>.txt)\n"
    "# Flicker=1   paints forms directly instead of through a back buffer\n";

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// One parsed file, kept until the file's signature changes.
struct CachedFile {
  platform::fs::Status signature;
  std::int64_t parsed_at_ns = 0;  // wall clock, taken before the file was read
  std::map<std::string, std::string> values;
};

// File times have a coarse grain (a clock tick on Linux file systems, up to two seconds
// on FAT): a file rewritten with the same size within one grain of the last parse keeps
// its signature. Such a file is parsed again until its time is safely in the past.
constexpr std::int64_t file_time_grain_ns = 2'000'000'000;

std::int64_t wall_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::mutex cache_mutex;
std::map<std::string, CachedFile> cache;

bool same_signature(const platform::fs::Status& a, const platform::fs::Status& b) {
  return a.exists == b.exists && a.size == b.size && a.modified_ns == b.modified_ns &&
         a.created_ns == b.created_ns && a.inode == b.inode && a.device == b.device;
}

bool still_valid(const CachedFile& cached, const platform::fs::Status& status) {
  return same_signature(cached.signature, status) &&
         std::max(status.modified_ns, status.created_ns) + file_time_grain_ns < cached.parsed_at_ns;
}

// A settings file is a few lines; only its beginning is read, so a huge or endless file
// (or a device that never ends) costs neither time nor memory.
constexpr std::streamsize max_file_bytes = 64 * 1024;

std::map<std::string, std::string> parse(const std::string& path) {
  std::map<std::string, std::string> values;
  std::string text(static_cast<std::size_t>(max_file_bytes), '\0');
  std::ifstream file(path, std::ios::binary);
  file.read(text.data(), max_file_bytes);
  text.resize(static_cast<std::size_t>(file.gcount()));
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string name = trim(line.substr(0, eq));
    bool plain = true;
    for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (plain) values[name] = trim(line.substr(eq + 1));
  }
  return values;
}

// Opens (creating when missing) the key's file and looks the value up. nullopt when the
// key cannot be opened; an empty optional string inside when the value is absent.
std::optional<std::optional<std::string>> lookup(std::u16string_view key_path, std::u16string_view name) {
  std::string path = registry_file_path(key_path);
  if (path.empty()) return std::nullopt;
  const std::string narrow_name = liba::utf16_to_utf8(name);

  std::string env_name = "TUNEWELL_";
  for (char c : narrow_name) env_name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));

  platform::fs::Status status = platform::fs::stat_path(path);
  if (!status.exists) {
    std::string dir = path.substr(0, path.rfind('/'));
    platform::fs::make_directories(dir);
    std::ofstream(path) << file_header;
    status = platform::fs::stat_path(path);
    if (!status.exists) {
      // The key cannot be made, but the environment still speaks.
      if (platform::sys::has_env(env_name.c_str()))
        return std::optional<std::string>(platform::sys::env(env_name.c_str()));
      return std::nullopt;
    }
  }

  std::optional<std::string> value;
  {
    std::lock_guard lock(cache_mutex);
    CachedFile& cached = cache[path];
    if (!still_valid(cached, status)) {
      cached.parsed_at_ns = wall_clock_ns();
      cached.values = parse(path);
      cached.signature = status;
    }
    if (auto it = cached.values.find(narrow_name); it != cached.values.end()) value = it->second;
  }
  if (platform::sys::has_env(env_name.c_str())) value = platform::sys::env(env_name.c_str());
  return value;
}

bool parse_dword(const std::string& text, std::uint32_t& out) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  int base = (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
  if (text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  unsigned long long v = std::strtoull(begin, &end, base);
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

std::string registry_file_path(std::u16string_view key_path) {
  std::u16string_view rest;
  bool rooted = false;
  for (std::u16string_view root : roots) {
    if (key_path.size() > root.size() && key_path.substr(0, root.size()) == root && key_path[root.size()] == u'\\') {
      rest = key_path.substr(root.size() + 1);
      rooted = true;
      break;
    }
  }
  if (!rooted || rest.empty()) return {};
  // "Software\Tarvik" keeps its values in $XDG_CONFIG_HOME/Tarvik.
  constexpr std::u16string_view software = u"Software\\";
  if (rest.size() > software.size() && liba::equal_ignore_case(rest.substr(0, software.size()), software))
    rest = rest.substr(software.size());
  std::string folder;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos) end = rest.size();
    std::u16string_view part = rest.substr(start, end - start);
    if (part.empty() || part == u"." || part == u".." || part.find(u'/') != std::u16string_view::npos) return {};
    folder += "/" + liba::utf16_to_utf8(part);
    start = end + 1;
  }
  return platform::sys::config_home() + folder + "/registry.conf";
}

bool read_registry_dword(std::u16string_view key_path, std::u16string_view name, std::uint32_t& value) {
  auto found = lookup(key_path, name);
  if (!found) return false;
  std::uint32_t parsed;
  if (*found && parse_dword(**found, parsed)) value = parsed;
  return true;
}

std::optional<std::u16string> read_registry_string(std::u16string_view key_path, std::u16string_view name) {
  auto found = lookup(key_path, name);
  if (!found || !*found) return std::nullopt;
  return liba::utf8_to_utf16(**found);
}

}  // namespace os
