#pragma once
// file:// URIs to and from the program's paths, for the desktop's media-player interface.
// A path's bytes travel percent-encoded, so every file name survives the round trip,
// including bytes that are not UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace player {

// The absolute path a "file://" URI names (host empty or "localhost"); nullopt for any
// other scheme or host, a relative path, a bad or NUL escape.
std::optional<std::u16string> path_from_file_uri(std::string_view uri);
// "file://" and the path's bytes, percent-encoded except for unreserved characters and '/'.
std::string file_uri_from_path(std::u16string_view path);

}  // namespace player
