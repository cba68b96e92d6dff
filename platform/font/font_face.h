#pragma once
// A font face chosen by name through fontconfig and rendered by FreeType, anti-aliased.
// A name the system lacks (Tahoma on most Linux systems) falls back to a sans face; an
// empty name takes the default one. Bold and italic use the matching face when the
// system has one and are synthesised otherwise; underline is drawn under the text.
// A character the chosen face lacks is drawn by the installed face fontconfig offers for
// it; text is shaped by HarfBuzz and put in display order by the Unicode bidirectional
// algorithm (the line's direction from its first strong character). The line height and
// baseline are the chosen face's.
//
// Threads: main thread only (the FreeType library is shared by all faces).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::font {

struct FontSpec {
  std::string face;  // family name, UTF-8; empty for the system's default face
  // In pixels, with the convention of the handheld's font API: negative asks for that
  // character height (the em, without internal leading), positive for that cell height
  // (ascent + descent), 0 for a default size.
  int height = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// Coverage of a rendered line: `alpha` holds width x height bytes, 0 = untouched,
// 255 = fully covered. (left, top) is the buffer's top-left relative to the top-left of
// the line box (whose height is the line height, baseline at the ascent); glyphs may
// reach outside the box, so left and top may be negative.
struct Coverage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;
};

struct FaceData;

class FontFace {
 public:
  // Character heights beyond this many pixels are refused.
  static constexpr int max_pixel_height = 2048;

  // Null when no face can be found or loaded, or the height is out of range.
  static std::unique_ptr<FontFace> open(const FontSpec& spec);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Width (sum of the advances) and line height of the text; width 0 for an empty text.
  // Lone surrogates count as U+FFFD.
  TextExtent measure(std::u16string_view text);
  // The line's coverage. Glyphs whose pen position lies at or beyond `limit` pixels from
  // the line's left end are left out, so a long text costs only what can be seen.
  Coverage render(std::u16string_view text, int limit = 1 << 30);
  // True when the chosen face or a fallback face has a glyph for the character, so it is
  // not drawn as a missing-glyph box.
  bool covers(char32_t c);

  const std::string& file() const;  // the font file in use, for diagnostics
  int ascent() const;
  int line_height() const;

 private:
  explicit FontFace(std::unique_ptr<FaceData> data);
  std::unique_ptr<FaceData> data_;
};

}  // namespace platform::font
