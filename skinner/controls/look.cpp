/*
 * Reads looks through the control's typed skin lookups. Normal is read first so the other three
 * states can fall back on it.
 */
#include "skinner/controls/look.h"

#include <string>

#include "skinner/controls/control.h"

namespace skinner {

Look read_look(const Control& control, std::u16string_view key, const Look& default_look) {
  Look look;
  look.picture = control.skin_picture(key, default_look.picture);
  look.font = control.skin_font(key, default_look.font);
  look.colour = control.skin_color(key, default_look.colour);
  return look;
}

Looks read_looks(const Control& control, std::u16string_view prefix) {
  static constexpr std::u16string_view states[] = {u"Normal", u"Pressed", u"Highlighted", u"Disabled"};
  Looks looks;
  std::u16string key(prefix);
  key += states[0];
  const Look none;  // no picture, a font without a face, colour 0
  looks[0] = read_look(control, key, none);
  for (std::size_t i = 1; i < looks.size(); ++i) {
    key.assign(prefix);
    key += states[i];
    // Each missing value falls back separately: a skin with only a pressed picture keeps the
    // normal font and colour.
    looks[i] = read_look(control, key, looks[0]);
  }
  return looks;
}

}  // namespace skinner
