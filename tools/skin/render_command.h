#pragma once
// tunewell-skin render FILE.skin FORM --screen WxH [--device pocketpc|smartphone]
//                      [--menu left|right] --png OUT.png
//
// A skin designer's preview: the form of that kind with all its auto controls, built on
// a headless device screen of the chosen size and kind, placed as the program places it
// and painted, saved as a PNG of the whole screen (with the top and bottom bars).
//
// When the form lists a control "MenuMain", the preview makes the form's menu as the
// program would, with a sample main menu ("Menu", a submenu of twelve entries with a
// submenu of its own) on the right soft key next to the skin's own soft-key buttons.
// --menu opens the menu of the left or right soft key (on an older Pocket PC's toolbar,
// TUNEWELL_OS_VERSION=4, the first or last drop-down) before the screen is saved.
#include <ostream>
#include <string>
#include <vector>

namespace skintool {

// `args` are the command's arguments after "render". 0 on success, 1 for a malformed or
// unsuitable skin, a soft key that opens no menu, or an unwritable output (one line on
// `err`), 2 for a usage error.
int render_skin(const std::vector<std::string>& args, std::ostream& err);

}  // namespace skintool
