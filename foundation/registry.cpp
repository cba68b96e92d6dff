#include "foundation/registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "foundation/text.h"
#include "platform/file_system/file_system.h"
#include "platform/system/system.h"

namespace os {
namespace {

constexpr std::u16string_view roots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                         u"HKEY_USERS"};

// Each example works when its leading "# " is removed.
constexpr std::string_view file_header =
    "# Tunewell settings, one Name=value per line; a '#' or ';' after a blank begins a comment.\n"
    "# Log=1       # writes a diagnostic log beside the program (<program>.txt), or when\n"
    "#             # that folder is not writable, in ~/.local/state/Tarvik/\n"
    "# Flicker=1   # paints forms directly instead of through a back buffer\n";

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Names are compared as the registry's value names are: without regard to case.
std::string folded(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Reports a line or a value the reader cannot use, on stderr (the log itself reads this
// file), once per distinct report for the life of the process.
void warn_once(const std::string& report) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  constexpr std::size_t max_reports = 100;  // a file rewritten with ever new junk
  std::lock_guard lock(mutex);
  if (reported.size() >= max_reports || !reported.insert(report).second) return;
  std::fprintf(stderr, "Tunewell: %s\n", report.c_str());
}

// A piece of the file fit for a report: short, and with no control characters that could
// drive the terminal.
std::string printable(const std::string& text) {
  constexpr std::size_t max_shown = 80;
  std::string shown = text.substr(0, max_shown);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text.size() > max_shown ? shown + "..." : shown;
}

struct Value {
  std::string text;
  std::size_t line = 0;  // where it was set, for reports
};

// One parsed file, kept until the file's signature changes.
struct CachedFile {
  platform::fs::Status signature;
  std::int64_t parsed_at_ns = 0;  // wall clock, taken before the file was read
  std::map<std::string, Value> values;  // by folded name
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
         a.status_changed_ns == b.status_changed_ns && a.inode == b.inode && a.device == b.device;
}

bool still_valid(const CachedFile& cached, const platform::fs::Status& status) {
  return same_signature(cached.signature, status) &&
         std::max(status.modified_ns, status.status_changed_ns) + file_time_grain_ns < cached.parsed_at_ns;
}

// A settings file is a few lines; only its beginning is read, so a huge or endless file
// (or a device that never ends) costs neither time nor memory.
constexpr std::size_t max_file_bytes = 64 * 1024;

// The value part of a line: up to a comment that a blank introduces ("Log=1 # on"),
// without blanks around it.
std::string value_of(const std::string& text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if ((text[i] == '#' || text[i] == ';') && (text[i - 1] == ' ' || text[i - 1] == '\t'))
      return trim(text.substr(0, i));
  return trim(text);
}

std::map<std::string, Value> parse(const std::string& path) {
  std::map<std::string, Value> values;
  std::string text(static_cast<std::size_t>(max_file_bytes), '\0');
  // Through the file layer, which opens regular files only: a FIFO put in the file's
  // place must not block every log call.
  const int file = platform::fs::open_file(path, platform::fs::OpenMode::read);
  const std::int64_t got = file == platform::fs::invalid_handle ? 0 : platform::fs::read_file(file, text.data(), text.size());
  platform::fs::close_file(file);
  text.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a UTF-8 byte-order mark
  std::istringstream in(text);
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
    bool plain = !name.empty();
    for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!plain) {
      warn_once(path + ":" + std::to_string(number) + ": not a Name=value line, ignored: " + printable(line));
      continue;
    }
    values[folded(name)] = Value{value_of(line.substr(eq + 1)), number};
  }
  return values;
}

// What a key says about one value: the file's line, and the environment's override.
struct Found {
  bool opened = false;  // the key's file exists or was made
  std::string path;
  std::optional<Value> in_file;
  std::optional<std::string> in_environment;  // set and not blank
  std::string environment_name;
};

// Opens (creating when missing) the key's file and looks the value up.
Found lookup(std::u16string_view key_path, std::u16string_view name) {
  Found found;
  found.path = registry_file_path(key_path);
  if (found.path.empty()) return found;
  const std::string narrow_name = liba::utf16_to_utf8(name);

  found.environment_name = "TUNEWELL_";
  for (char c : narrow_name)
    found.environment_name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (platform::sys::has_env(found.environment_name.c_str())) {
    // An empty override is no override: a variable set in passing hides nothing.
    std::string value = trim(platform::sys::env(found.environment_name.c_str()));
    if (!value.empty()) found.in_environment = std::move(value);
  }

  platform::fs::Status status = platform::fs::stat_path(found.path);
  if (!status.exists) {
    // The folders are the user's own, as the base directory scheme asks.
    std::string dir = found.path.substr(0, found.path.rfind('/'));
    platform::fs::make_directories(dir, 0700);
    // Made only where nothing has the name: a dangling link planted there is not followed.
    const int file = platform::fs::open_file(found.path, platform::fs::OpenMode::create_new);
    if (file != platform::fs::invalid_handle)
      platform::fs::write_file(file, file_header.data(), file_header.size());
    platform::fs::close_file(file);
    status = platform::fs::stat_path(found.path);
    if (!status.exists) return found;  // the key cannot be made; the environment still speaks
  }
  found.opened = true;

  std::lock_guard lock(cache_mutex);
  CachedFile& cached = cache[found.path];
  if (!still_valid(cached, status)) {
    cached.parsed_at_ns = wall_clock_ns();
    cached.values = parse(found.path);
    cached.signature = status;
  }
  if (auto it = cached.values.find(folded(narrow_name)); it != cached.values.end()) found.in_file = it->second;
  return found;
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
  const Found found = lookup(key_path, name);
  std::uint32_t parsed;
  // The environment first; an override that is not a number is reported and the file's
  // value holds.
  if (found.in_environment) {
    if (parse_dword(*found.in_environment, parsed)) {
      value = parsed;
      return true;
    }
    warn_once(found.environment_name + "=" + printable(*found.in_environment) + " is not a 32-bit number, ignored");
  }
  if (!found.opened) return false;
  if (found.in_file) {
    if (parse_dword(found.in_file->text, parsed))
      value = parsed;
    else
      warn_once(found.path + ":" + std::to_string(found.in_file->line) + ": " + liba::utf16_to_utf8(name) + "=" +
                printable(found.in_file->text) + " is not a 32-bit number, ignored");
  }
  return true;
}

std::optional<std::u16string> read_registry_string(std::u16string_view key_path, std::u16string_view name) {
  const Found found = lookup(key_path, name);
  if (found.in_environment) return liba::utf8_to_utf16(*found.in_environment);
  if (!found.opened || !found.in_file) return std::nullopt;
  return liba::utf8_to_utf16(found.in_file->text);
}

}  // namespace os
