#pragma once
// The system cursors a skin may name.
#include <optional>
#include <string_view>

namespace skinner {

enum class Cursor {
  none,  // no cursor given: the canvas shows the standard arrow
  arrow,
  hand,
  ibeam,
  size_nesw,
  size_ns,
  size_nwse,
  size_we,
  wait,
  size_all,
  no,
  help,
  app_starting,
};

// The cursor of a skin name ("ARROW", "HAND", "IBEAM", "SIZENESW", "SIZENS", "SIZENWSE",
// "SIZEWE", "WAIT", "SIZEALL", "NO", "HELP", "APPSTARTING"); exact and case-sensitive.
std::optional<Cursor> cursor_from_name(std::u16string_view name);

}  // namespace skinner
