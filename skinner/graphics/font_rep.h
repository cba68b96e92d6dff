#pragma once
// The system font behind a Font, made from a skin font description such as
// "9 1 0 0 Tahoma": height in points, bold, italic, underline (non-zero = on), then the
// face name (at most 31 characters). One per (scale, description), shared by every Font
// of that key.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/point.h"

namespace platform::font {
class FontFace;
}

namespace skinner {

struct FontDescription {
  std::int32_t points = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::u16string face;

  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// Four whitespace-separated integers (decimal digits with an optional sign, in the
// 32-bit range), then the face name: the rest of the text after the whitespace that
// follows the fourth, cut to 31 units. nullopt when an integer is missing or malformed.
std::optional<FontDescription> parse_font_description(std::u16string_view text);

// The character height in pixels for a size in points at a scale: -(points * scale * 96)
// / 72, truncating; negative asks for the height of the characters without internal
// leading.
std::int64_t font_pixel_height(std::int32_t points, int scale);

class FontRep {
 public:
  // Parses and creates the font, writing the creation lines to the log. A description
  // that does not parse, or a font that cannot be created, leaves the rep empty.
  FontRep(std::u16string_view description, int scale);
  ~FontRep();
  FontRep(const FontRep&) = delete;
  FontRep& operator=(const FontRep&) = delete;

  bool valid() const { return face_ != nullptr; }
  std::int32_t pixel_height() const { return pixel_height_; }
  // (width, height) of one line; width 0 for an empty text, (0, 0) without a font.
  Point measure(std::u16string_view text) const;
  // Draws one line with its box's top-left at (x, y), blending `argb`'s colour by the
  // glyph coverage, only inside `clip`.
  void draw(Bitmap& target, const PixelRect& clip, std::int32_t x, std::int32_t y, std::u16string_view text,
            std::uint32_t argb) const;

 private:
  std::unique_ptr<platform::font::FontFace> face_;
  std::int32_t pixel_height_ = 0;
};

}  // namespace skinner
