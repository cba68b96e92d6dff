#pragma once
// Paths as attributes of the settings file, kept byte for byte.
//
// A file name that is not valid UTF-8 reaches the program with each stray byte as a unit
// U+DC80..U+DCFF (liba::file_name_to_utf16), and XML text cannot hold such a unit. So a
// path holding one is written twice: readably under `name`, each stray byte shown as
// U+FFFD, and exactly under `name` + "Bytes", its bytes percent-encoded ("%E9"). A path
// of valid text is written under `name` alone, as any text attribute.
//
// Threads: as the XML handles they are given.
#include <string>
#include <string_view>

#include "foundation/xml.h"

namespace player {

void set_path_attr(const os::XmlNode& element, std::u16string_view name, std::u16string_view path);
// Reads the path under `name`; the exact form is taken instead while the readable one
// still shows it, so that a path edited by hand in the readable form wins. False, leaving
// `path` unchanged, when there is no attribute `name`.
bool get_path_attr(const os::XmlNode& node, std::u16string_view name, std::u16string& path);

// The readable form: the path with each unit that stands for a stray byte as U+FFFD.
std::u16string readable_path(std::u16string_view path);
// Each byte as itself when it is printable ASCII other than '%', else as "%XX".
std::u16string percent_encode(std::string_view bytes);
// The bytes back; false for a '%' not followed by two hex digits or a character outside
// printable ASCII.
bool percent_decode(std::u16string_view text, std::string& bytes);

}  // namespace player
