#pragma once
// tunewell-skin render FILE.skin FORM --screen WxH [--device pocketpc|smartphone] --png OUT.png
//
// A skin designer's preview: the form of that kind with all its auto controls, built on
// a headless device screen of the chosen size and kind, placed as the program places it
// and painted, saved as a PNG of the whole screen (with the top and bottom bars).
#include <ostream>
#include <string>
#include <vector>

namespace skintool {

// `args` are the command's arguments after "render". 0 on success, 1 for a malformed or
// unsuitable skin or an unwritable output (one line on `err`), 2 for a usage error.
int render_skin(const std::vector<std::string>& args, std::ostream& err);

}  // namespace skintool
