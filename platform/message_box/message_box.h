#pragma once
#include <string>

namespace platform {

// Shows a message with one OK button and waits until it is dismissed. The box appears
// only while a display of ours is up (SDL video running); the message always goes to
// stderr as well, so it is never lost where there is no screen.
void show_message_box(const std::string& caption_utf8, const std::string& text_utf8);

}  // namespace platform
