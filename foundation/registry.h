#pragma once
// Registry values on Linux: a key such as "HKEY_CURRENT_USER\Software\Tarvik" is the file
// $XDG_CONFIG_HOME/Tarvik/registry.conf of "Name=value" lines, in UTF-8 with or without a
// byte-order mark. A line beginning with '#' or ';' is a comment, and so is the rest of a
// line from a '#' or ';' that follows a blank ("Log=1  # on"). Names ignore case, like
// the registry's value names; when a name appears twice the last line counts. A line that
// is not Name=value, and a number value that is not a number, are ignored and reported
// once on stderr with the file and line.
//
// The environment variable TUNEWELL_<NAME> (the value name in capitals) overrides the
// file, so TUNEWELL_LOG=1 turns the log on. An empty override, or one that is not a
// number where a number is read, overrides nothing (the latter is reported once).
//
// A missing file is made with a few commented examples; missing folders on its way are
// made with mode 0700.
//
// Threads: any thread. The file is parsed again only when it changed on disk.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// The key the program keeps its values under.
inline constexpr std::u16string_view program_registry_key = u"HKEY_CURRENT_USER\\Software\\Tarvik";

// True when the key could be opened (its file is created, empty, when missing); the value
// is changed only when the key holds a 32-bit number of that name (decimal or 0x hex).
bool read_registry_dword(std::u16string_view key_path, std::u16string_view name, std::uint32_t& value);
// A text value of the key, for the settings that are not numbers (screen size, device).
std::optional<std::u16string> read_registry_string(std::u16string_view key_path, std::u16string_view name);

// The file that holds a key; empty when the key path names no valid root or goes up.
std::string registry_file_path(std::u16string_view key_path);

}  // namespace os
