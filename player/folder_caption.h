#pragma once
// The text of the main form's folder caption (frame "frmFolder") for the folder the
// browser shows.
//
// Threads: main thread only (it measures with the frame's font).
#include <string>
#include <string_view>

namespace skinner {
class ControlFrame;
}

namespace player {

// At the root, the language's text of "My_device" (the key itself without one).
// Elsewhere the folder as the user sees it (shown_name), shortened from the left to "..."
// and the longest tail that is narrower than the frame's width less its left and right
// text borders, measured with the frame's font.
std::u16string folder_caption_text(const skinner::ControlFrame& frame, std::u16string_view folder, bool root);

}  // namespace player
