#pragma once
// tunewell-skin: compiles skin sources and dumps compiled skins.
//
//   tunewell-skin compile SOURCE.xml OUT.skin
//   tunewell-skin dump FILE.skin
//   tunewell-skin render FILE.skin FORM --screen WxH [--device pocketpc|smartphone] --png OUT.png
//   tunewell-skin --help | --version     (on `out`, exit status 0)
//
// Exit status 0 on success, 1 when an input is malformed or a file cannot be read or
// written (one line on `err` naming the file, the line where there is one, and the
// reason), 2 on a usage error.
#include <ostream>
#include <string>
#include <vector>

namespace skintool {

// The name of the blob's entry in every compiled archive.
inline constexpr const char* blob_entry_name = "properties.skin";

int run_skin_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The steps behind the commands, for tests.
int compile_skin(const std::string& source, const std::string& output, std::ostream& err);
int dump_skin(const std::string& skin, std::ostream& out, std::ostream& err);

}  // namespace skintool
