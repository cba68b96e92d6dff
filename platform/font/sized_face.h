#pragma once
// One font file opened by FreeType at one pixel size: its character map, its rendered
// glyphs (cached by glyph index) and the HarfBuzz font that shapes runs with it. Bold and
// italic the file lacks are synthesised; the advances HarfBuzz sees are the hinted,
// emboldened ones the glyphs are drawn with, so measuring and drawing agree.
//
// Threads: main thread only (the FreeType library is shared by all faces).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_font_t;

namespace platform::font {

struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen position to the bitmap's first column
  int top = 0;   // from the baseline up to the bitmap's first row
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

struct SizedFaceData;

class SizedFace {
 public:
  // Null when the file cannot be opened as a scalable face.
  static std::unique_ptr<SizedFace> open(const std::string& file, int index, bool embolden, bool oblique);
  ~SizedFace();
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  // The character height (em) in pixels that gives `height` pixels of cell (ascent +
  // descent, as the file's OS/2 table counts them).
  int em_for_cell_height(int height) const;
  // Sets the size; false when FreeType refuses it. Call once, before anything below.
  bool set_em(int pixels);

  // 0 when the face has no glyph for the character.
  std::uint32_t glyph_index(char32_t c);
  bool has(char32_t c) { return glyph_index(c) != 0; }
  // The glyph, rendered on first use. The reference stays valid until trim_cache.
  const Glyph& glyph(std::uint32_t index);
  // The fast path of Latin, Greek and Cyrillic text: the glyph of a character the face
  // has, or the missing glyph of a control character; null for any other character the
  // face lacks. The first characters are answered from a table.
  const Glyph* direct_glyph(char32_t c) {
    if (c < direct_limit) {
      if (const Glyph* g = direct_glyphs_[c]) return g == &lacking_ ? nullptr : g;
    }
    return look_up_glyph(c);
  }
  // Between texts only: empties the glyph cache once it holds too many glyphs.
  void trim_cache();

  hb_font_t* shaper() const;
  const std::string& file() const;
  int ascent() const;
  int descent() const;
  int underline_top() const;  // from the top of the line box
  int underline_thickness() const;

 private:
  static constexpr char32_t direct_limit = 0x500;

  explicit SizedFace(std::unique_ptr<SizedFaceData> data);
  const Glyph* look_up_glyph(char32_t c);
  void clear_glyphs();

  std::unique_ptr<SizedFaceData> data_;
  // Null: not looked up since the glyph cache was last emptied; &lacking_: not in the face.
  std::array<const Glyph*, direct_limit> direct_glyphs_{};
  Glyph lacking_;
};

}  // namespace platform::font
