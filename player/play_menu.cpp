/*
 * Builds the play pop-up's entries for a browser row; the add lambda translates each key through
 * the skin's properties, falls back to the key itself, and appends the entry, with file rows
 * getting two entries before the folder ones.
 */
#include "player/play_menu.h"

#include <string_view>

#include "skinner/skin/properties.h"

namespace player {

std::vector<skinner::MenuEntry> play_menu(const skinner::Properties& properties, FileKind kind, bool bookmarked) {
  std::vector<skinner::MenuEntry> entries;
  if (kind != FileKind::file && kind != FileKind::folder) return entries;
  const auto add = [&](std::u16string_view id, std::u16string_view key) {
    skinner::MenuEntry entry;
    entry.id = id;
    entry.text = properties.translate(key, key);
    entries.push_back(std::move(entry));
  };
  if (kind == FileKind::file) {
    add(u"PlaySingle", u"Menu_Play_single");
    add(u"PlayAudiobook", bookmarked ? u"Menu_Resume_audiobook" : u"Menu_Play_audiobook");
  }
  add(u"PlayFolder", u"Menu_Play_folder");
  add(u"PlaySubfolder", u"Menu_Play_subfolder");
  // For both kinds the last entry here is PlaySubfolder, so the separator always sets Cancel
  // apart.
  entries.back().separator_after = true;
  add(u"Cancel", u"Menu_Cancel");
  return entries;
}

}  // namespace player
