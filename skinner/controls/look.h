#pragma once
// The look of a button state or a grid cell: a picture (may be empty), a font and a text
// colour, read from the skin as the three typed values of one key.
//
// Threads: main thread only.
#include <array>
#include <cstddef>
#include <string_view>

#include "skinner/graphics/color.h"
#include "skinner/graphics/font.h"
#include "skinner/graphics/picture.h"

namespace skinner {

class Control;

struct Look {
  Picture picture;
  Font font;
  Color colour;
};

// The four states of a button, in the order they are read and indexed.
enum class LookState : std::size_t { normal = 0, pressed = 1, highlighted = 2, disabled = 3 };
using Looks = std::array<Look, 4>;

// The picture, font and colour under `key`, each defaulting to the default look's.
Look read_look(const Control& control, std::u16string_view key, const Look& default_look);

// The four looks under prefix + "Normal", "Pressed", "Highlighted", "Disabled". The
// normal look defaults to no picture, a font without a face (text is then drawn with
// the form's default font, Control::font_or_default) and colour 0; the other three
// default to the normal look just read.
Looks read_looks(const Control& control, std::u16string_view prefix);

inline const Look& look_of(const Looks& looks, LookState state) { return looks[static_cast<std::size_t>(state)]; }

}  // namespace skinner
