#pragma once
// Registry values on Linux: a key such as "HKEY_CURRENT_USER\Software\Tarvik" is the file
// $XDG_CONFIG_HOME/Tarvik/registry.conf of "Name=value" lines ('#' or ';' begin a
// comment; other junk lines are ignored). The environment variable TUNEWELL_<NAME> (the
// value name in capitals) overrides the file, so TUNEWELL_LOG=1 turns the log on.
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
