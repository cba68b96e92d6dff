#include "player/file_uri.h"

#include "foundation/paths.h"

namespace player {

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}
}  // namespace

std::optional<std::u16string> path_from_file_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  // OR-ing 0x20 lowercases only the letters of "file"; the "://" bytes must match exactly.
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if ((uri[i] | (i < 4 ? 0x20 : 0)) != scheme[i]) return std::nullopt;  // the scheme is case-blind
  uri.remove_prefix(scheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  uri.remove_prefix(slash);
  std::string bytes;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '?' || uri[i] == '#') break;  // a query or fragment names nothing on disk
    if (uri[i] != '%') {
      bytes += uri[i];
      continue;
    }
    // Needs two characters after '%'. For a trailing "%4", i + 2 equals the size, so it fails.
    if (i + 2 >= uri.size()) return std::nullopt;
    const int high = hex_value(uri[i + 1]), low = hex_value(uri[i + 2]);
    // "%00" is refused because a path cannot hold a NUL byte. "%2F" gives 2*16+15 = 47, which is
    // '/'.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return os::from_native_path(bytes);
}

std::string file_uri_from_path(std::u16string_view path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : os::native_path(path)) {
    if (unreserved(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += digits[c >> 4];
      uri += digits[c & 15];
    }
  }
  return uri;
}

}  // namespace player
