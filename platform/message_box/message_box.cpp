/*
 * Writes the message to stderr, flushed at once, and shows an SDL error box over the focused
 * window only when SDL video is initialized.
 */
#include "platform/message_box/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

void show_message_box(const std::string& caption_utf8, const std::string& text_utf8) {
  std::fprintf(stderr, "%s: %s\n", caption_utf8.c_str(), text_utf8.c_str());
  std::fflush(stderr);
  if (SDL_WasInit(SDL_INIT_VIDEO))
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption_utf8.c_str(), text_utf8.c_str(),
                             SDL_GetKeyboardFocus());
}

}  // namespace platform
