/*
 * Maps a skin's cursor name to a Cursor by a linear scan of a fixed table of twelve names; the
 * comparison is exact, so any difference in case or spacing gives nullopt.
 */
#include "skinner/graphics/cursor.h"

#include <utility>

namespace skinner {

std::optional<Cursor> cursor_from_name(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, Cursor> names[] = {
      {u"ARROW", Cursor::arrow},       {u"HAND", Cursor::hand},         {u"IBEAM", Cursor::ibeam},
      {u"SIZENESW", Cursor::size_nesw}, {u"SIZENS", Cursor::size_ns},    {u"SIZENWSE", Cursor::size_nwse},
      {u"SIZEWE", Cursor::size_we},    {u"WAIT", Cursor::wait},         {u"SIZEALL", Cursor::size_all},
      {u"NO", Cursor::no},             {u"HELP", Cursor::help},         {u"APPSTARTING", Cursor::app_starting},
  };
  for (const auto& [text, cursor] : names)
    if (text == name) return cursor;
  // nullopt lets the caller tell an unknown name from Cursor::none.
  return std::nullopt;
}

}  // namespace skinner
