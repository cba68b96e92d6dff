#pragma once
// Lays out one line of text: its characters are given faces (the font's own, or a
// fallback for what it lacks), split into runs of one face, one script and one bidi level,
// each run shaped by HarfBuzz, and the runs put in display order. Latin, Greek and
// Cyrillic text without combining marks that the font's own face covers needs none of
// this and is placed straight from the character map, as fast as before shaping existed.
//
// Kerning and standard ligatures are left out of Latin, Greek and Cyrillic runs: a text's
// width is then the sum of its characters' widths, which the ellipsis and the wrapping of
// frames rely on, and both paths place such text alike.
//
// Threads: main thread only; one per font (it keeps scratch buffers between lines).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/font/face_chain.h"

struct hb_buffer_t;

namespace platform::font {

struct PlacedGlyph {
  const Glyph* glyph;  // valid until the faces' caches are trimmed
  int pen;             // the pen position in pixels from the line's left end
  int x;               // where the glyph's origin goes, in pixels (the pen plus any offset)
  int y;               // pixels the glyph is raised above the baseline
};

class LineLayout {
 public:
  LineLayout();
  ~LineLayout();
  LineLayout(const LineLayout&) = delete;
  LineLayout& operator=(const LineLayout&) = delete;

  // Lays out the line; lone surrogates count as U+FFFD. Without `place`, only the width
  // is found (glyphs() is left empty when the line needs no shaping).
  void lay_out(FaceChain& faces, std::u16string_view text, bool place = true);
  // Left to right, as drawn.
  const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
  // The sum of the advances in pixels.
  long long width() const { return width_; }

 private:
  struct Run {
    std::size_t start;
    std::size_t length;
    SizedFace* face;
    int script;
    std::uint8_t level;
  };

  bool lay_out_simply(SizedFace& face, std::u16string_view text, bool place);
  void split_runs(FaceChain& faces);
  void shape_run(const Run& run, long long& pen);

  hb_buffer_t* buffer_;
  std::vector<char32_t> text_;
  std::vector<SizedFace*> faces_;
  std::vector<int> scripts_;
  std::vector<Run> runs_;
  std::vector<PlacedGlyph> glyphs_;
  long long width_ = 0;
};

}  // namespace platform::font
