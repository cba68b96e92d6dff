#pragma once
// Which files the player plays, and the order it plays a folder in. The playlist and the
// file browser share both, so that the browser shows exactly the files a folder plays.
//
// Threads: pure functions of their arguments; any thread.
#include <string_view>

namespace player {

// True when the path's extension (the text after its last '.', when that '.' follows the
// last separator) is "mp3", "wav", "ogg" or "mpc" in any case: "Song.MP3" is playable,
// "archive.mp3.zip", "readme" and "/folder.mp3/file" are not.
bool is_playable(std::u16string_view path);

// The path order, a strict weak order over paths: within a folder, by name without regard
// to case; every file of a folder before any file of its subfolders; subfolders in name
// order, each with its whole subtree before the next sibling. Macros are expanded and one
// trailing separator ignored before comparing; '\' and '/' both separate.
bool path_order_less(std::u16string_view a, std::u16string_view b);

}  // namespace player
