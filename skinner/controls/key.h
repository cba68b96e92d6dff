#pragma once
// The key codes delivered to forms and controls.
#include <cstdint>

namespace skinner {

enum class Key : std::int32_t {
  none = 0,
  shift = 1,
  control = 2,
  alt = 3,
  left = 4,
  right = 5,
  up = 6,
  down = 7,
  escape = 8,
  enter = 9,  // Return, the action key
  space = 10,
  backspace = 11,
  del = 12,
  insert = 13,
  home = 14,
  end = 15,
  page_down = 16,
  page_up = 17,
  tab = 18,
  apps = 19,
  a = 20,       // the letters A to Z are 20 to 45
  z = 45,
  digit_0 = 46,  // the digits 0 to 9 are 46 to 55
  digit_9 = 55,
  media_play_pause = 110,  // the keyboard's media keys, beyond the soft keys
  media_next = 111,
  media_previous = 112,
  media_stop = 113,
};

}  // namespace skinner
