/*
 * Decides from its extension whether a path is playable, and compares two paths in the path order
 * by building a PathKey for each.
 */
#include "player/path_order.h"

#include <array>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "player/path_key.h"

namespace player {

bool is_playable(std::u16string_view path) {
  static constexpr std::array<std::u16string_view, 4> extensions = {u"mp3", u"wav", u"ogg", u"mpc"};
  const std::u16string extension = liba::to_lower(os::path_extension(path));
  // Case is ignored: "SONG.MP3" counts, and a name without an extension never does.
  if (extension.empty()) return false;
  for (std::u16string_view known : extensions)
    if (extension == known) return true;
  return false;
}

bool path_order_less(std::u16string_view a, std::u16string_view b) { return PathKey(a) < PathKey(b); }

}  // namespace player
