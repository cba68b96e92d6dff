/*
 * Opens a font from a FontSpec: fontconfig picks the best face, which is sized from the spec's
 * height and paired with fallbacks (built lazily) in a FaceChain. FaceData keeps that chain, one
 * LineLayout and the underline flag. measure and render both go through FaceData::lay_out, which
 * trims the glyph caches before laying out, so the glyph pointers a layout holds stay valid until
 * the next call. render then bounds the kept glyphs and the underline, and merges their coverage
 * into one alpha buffer.
 */
#include "platform/font/font_face.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/font/face_chain.h"
#include "platform/font/line_layout.h"

namespace platform::font {

namespace {

// The em in pixels used when the spec's height is 0.
constexpr int default_pixel_height = 12;

// What fontconfig matched; open compares the weight and slant with the spec to decide what to
// synthesise.
struct Match {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// The best face for the name, with "sans-serif" as the weaker wish so that an unknown
// name falls back to a sans face rather than to the system's general default.
bool choose_face(const FontSpec& spec, Match& match) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!spec.face.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.face.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, spec.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Only outline faces are asked for; FreeType renders those at any size.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's substitutions and the defaults must be applied before matching, or
  // FcFontMatch works from an incomplete pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* file = nullptr;
  const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    match.file = reinterpret_cast<const char*>(file);
    // The index selects the face inside a collection file.
    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &match.slant);
  }
  FcPatternDestroy(found);
  return ok;
}

}  // namespace

// The layout's glyph pointers point into the caches of this chain's faces, so both live and die
// together.
struct FaceData {
  FaceChain faces;
  LineLayout layout;
  bool underline = false;

  FaceData(std::unique_ptr<SizedFace> primary, std::unique_ptr<FallbackFaces> fallbacks)
      : faces(std::move(primary), std::move(fallbacks)) {}

  // Between texts only: a laid-out line keeps references to its glyphs, so the caches may
  // outgrow their limit by one text's glyphs before they are emptied.
  void lay_out(std::u16string_view text, bool place) {
    faces.trim_caches();
    layout.lay_out(faces, text, place);
  }
};

std::unique_ptr<FontFace> FontFace::open(const FontSpec& spec) {
  // Checked before anything is opened; the range is symmetric because both signs of height are
  // meaningful.
  if (spec.height < -max_pixel_height || spec.height > max_pixel_height) return nullptr;
  Match match;
  if (!choose_face(spec, match)) return nullptr;
  // Bold is synthesised only when the matched face is lighter than demibold. Oblique is
  // synthesised only when the matched face is roman, so an italic request matched by an oblique
  // face gets no extra slant.
  const bool embolden = spec.bold && match.weight < FC_WEIGHT_DEMIBOLD;
  const bool oblique = spec.italic && match.slant == FC_SLANT_ROMAN;
  std::unique_ptr<SizedFace> primary = SizedFace::open(match.file, match.index, embolden, oblique);
  if (!primary) return nullptr;
  // For example, height -16 gives an em of 16, and height 20 gives em_for_cell_height(20). A tiny
  // cell height could round to 0, so the em is raised to at least 1.
  int em = default_pixel_height;
  if (spec.height < 0)
    em = -spec.height;
  else if (spec.height > 0)
    em = primary->em_for_cell_height(spec.height);
  em = std::max(1, em);
  // The em must be fixed before the fallbacks are made, since they are opened at this same em.
  if (!primary->set_em(em)) return nullptr;
  // The spec's own name, not the matched family, so the fallbacks are sorted by the same wishes;
  // the matched file is excluded from them.
  auto fallbacks = std::make_unique<FallbackFaces>(spec.face, spec.bold, spec.italic, em, match.file);
  auto data = std::make_unique<FaceData>(std::move(primary), std::move(fallbacks));
  data->underline = spec.underline;
  return std::unique_ptr<FontFace>(new FontFace(std::move(data)));
}

FontFace::FontFace(std::unique_ptr<FaceData> data) : data_(std::move(data)) {}
FontFace::~FontFace() = default;

const std::string& FontFace::file() const { return data_->faces.primary().file(); }
int FontFace::ascent() const { return data_->faces.primary().ascent(); }
// The fallbacks never change the line's height; only the chosen face's metrics count.
int FontFace::line_height() const { return data_->faces.primary().ascent() + data_->faces.primary().descent(); }

bool FontFace::covers(char32_t c) { return data_->faces.covers(c); }

TextExtent FontFace::measure(std::u16string_view text) {
  // Without placing, the simple path leaves no glyphs and only the width is found.
  data_->lay_out(text, false);
  return {static_cast<int>(data_->layout.width()), line_height()};
}

Coverage FontFace::render(std::u16string_view text, int limit) {
  data_->lay_out(text, true);
  const std::vector<PlacedGlyph>& glyphs = data_->layout.glyphs();
  SizedFace& primary = data_->faces.primary();
  const int ascent = primary.ascent();
  const int underline_top = primary.underline_top();
  const int underline_thickness = primary.underline_thickness();
  // The right end of what is drawn: the whole line, or up to the last glyph kept.
  long long pen = 0;
  bool any = false;
  for (const PlacedGlyph& p : glyphs) {
    if (p.pen >= limit) continue;
    any = true;
    pen = std::max<long long>(pen, p.pen + p.glyph->advance);
  }
  pen = std::min<long long>(pen, data_->layout.width());

  // The box starts as the line box, from 0 to pen across and 0 to the line height down, and grows
  // to hold every glyph's ink.
  long long left = 0, top = 0, right = pen, bottom = line_height();
  for (const PlacedGlyph& p : glyphs) {
    if (p.pen >= limit) continue;
    const Glyph& g = *p.glyph;
    // Inkless glyphs such as spaces do not grow the box.
    if (g.width == 0 || g.height == 0) continue;
    left = std::min<long long>(left, p.x + g.left);
    right = std::max<long long>(right, p.x + g.left + g.width);
    // Line-box rows: the baseline is at the ascent and the glyph's top is g.top above it, raised
    // by p.y. For example, ascent 12, g.top 10 and y 0 give row 2.
    top = std::min<long long>(top, ascent - g.top - p.y);
    bottom = std::max<long long>(bottom, ascent - g.top - p.y + g.height);
  }
  if (data_->underline) {
    top = std::min<long long>(top, underline_top);
    bottom = std::max<long long>(bottom, underline_top + underline_thickness);
  }

  Coverage out;
  // Offsets from a hostile font's positioning table could ask for any size.
  if (!any || right - left <= 0 || bottom - top <= 0 || (right - left) * (bottom - top) > (1LL << 28)) return out;
  out.left = static_cast<int>(left);
  out.top = static_cast<int>(top);
  out.width = static_cast<int>(right - left);
  out.height = static_cast<int>(bottom - top);
  out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (const PlacedGlyph& p : glyphs) {
    if (p.pen >= limit) continue;
    const Glyph& g = *p.glyph;
    // Never negative, because the box was grown to hold every kept glyph.
    const long long x0 = p.x + g.left - left, y0 = ascent - g.top - p.y - top;
    for (int y = 0; y < g.height; ++y) {
      std::uint8_t* to = out.alpha.data() + static_cast<std::size_t>(y0 + y) * out.width + x0;
      const std::uint8_t* from = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
      // Taking the maximum keeps overlapping glyphs from adding up past full coverage.
      for (int x = 0; x < g.width; ++x) to[x] = std::max(to[x], from[x]);
    }
  }
  if (data_->underline) {
    for (int y = 0; y < underline_thickness; ++y) {
      std::uint8_t* to = out.alpha.data() + static_cast<std::size_t>(underline_top - top + y) * out.width;
      // Row pointer minus left is line-box column 0, so the underline runs from the line's left
      // end to pen.
      std::fill(to - left, to - left + pen, std::uint8_t{255});
    }
  }
  return out;
}

}  // namespace platform::font

// fontconfig's configuration parser loses a few hundred bytes once per process; in
// sanitizer builds that would fail every program that uses a font.
#if defined(__SANITIZE_ADDRESS__)
#define TUNEWELL_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUNEWELL_LSAN 1
#endif
#endif
#ifdef TUNEWELL_LSAN
// LeakSanitizer calls this hook at start-up to read its suppression list.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
