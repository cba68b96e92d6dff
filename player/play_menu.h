#pragma once
// The pop-up menu the file browser offers on a file or folder row: how to play it.
//
// Threads: main thread only.
#include <vector>

#include "player/file_row.h"
#include "skinner/controls/menu_entry.h"

namespace skinner {
class Properties;
}

namespace player {

// For a file: "PlaySingle", "PlayAudiobook", "PlayFolder", "PlaySubfolder" (a separator
// after it) and "Cancel"; for a folder the last three. Captions are the language's texts
// of "Menu_Play_single", "Menu_Play_audiobook" (or "Menu_Resume_audiobook" when the file
// is `bookmarked`), "Menu_Play_folder", "Menu_Play_subfolder" and "Menu_Cancel", each key
// itself when the language has no text for it. Other kinds get no entries.
std::vector<skinner::MenuEntry> play_menu(const skinner::Properties& properties, FileKind kind, bool bookmarked);

}  // namespace player
