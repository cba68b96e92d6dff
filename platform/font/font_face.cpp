#include "platform/font/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace platform::font {

namespace {

constexpr int default_pixel_height = 12;
constexpr std::size_t glyph_cache_limit = 4096;

// One FreeType library for all faces, alive while any face is.
struct Library {
  FT_Library ft = nullptr;
  int users = 0;
};

Library& library() {
  static Library lib;
  return lib;
}

FT_Library acquire_library() {
  Library& lib = library();
  if (!lib.ft && FT_Init_FreeType(&lib.ft) != 0) {
    lib.ft = nullptr;
    return nullptr;
  }
  ++lib.users;
  return lib.ft;
}

void release_library() {
  Library& lib = library();
  if (--lib.users == 0) {
    FT_Done_FreeType(lib.ft);
    lib.ft = nullptr;
  }
}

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
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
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
    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &match.slant);
  }
  FcPatternDestroy(found);
  return ok;
}

struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen position to the bitmap's first column
  int top = 0;   // from the baseline up to the bitmap's first row
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

int round26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
int ceil26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// Walks UTF-16 as code points; a lone surrogate is U+FFFD.
template <class Fn>
void for_each_code_point(std::u16string_view text, Fn fn) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    fn(c);
  }
}

}  // namespace

struct FaceData {
  FT_Face face = nullptr;
  std::string file;
  bool embolden = false;
  bool oblique = false;
  bool underline = false;
  int ascent = 0;
  int descent = 0;
  int underline_top = 0;
  int underline_thickness = 0;
  std::unordered_map<char32_t, Glyph> glyphs;

  ~FaceData() {
    if (face) {
      FT_Done_Face(face);
      release_library();
    }
  }

  // Between texts only: a text keeps references to its glyphs while it is laid out, so
  // the cache may outgrow the limit by one text's characters before it is emptied.
  void trim_cache() {
    if (glyphs.size() >= glyph_cache_limit) glyphs.clear();
  }

  const Glyph& glyph(char32_t c) {
    if (auto it = glyphs.find(c); it != glyphs.end()) return it->second;
    Glyph g;
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
      FT_GlyphSlot slot = face->glyph;
      if (embolden) FT_GlyphSlot_Embolden(slot);
      if (oblique) FT_GlyphSlot_Oblique(slot);
      g.advance = round26_6(slot->advance.x);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& b = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.height = static_cast<int>(b.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y) {
          const unsigned char* from = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
          std::copy(from, from + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
        }
      }
    }
    return glyphs.emplace(c, std::move(g)).first->second;
  }
};

std::unique_ptr<FontFace> FontFace::open(const FontSpec& spec) {
  if (spec.height < -max_pixel_height || spec.height > max_pixel_height) return nullptr;
  Match match;
  if (!choose_face(spec, match)) return nullptr;
  FT_Library ft = acquire_library();
  if (!ft) return nullptr;
  auto data = std::make_unique<FaceData>();
  if (FT_New_Face(ft, match.file.c_str(), match.index, &data->face) != 0) {
    data->face = nullptr;
    release_library();
    return nullptr;
  }
  FT_Face face = data->face;
  data->file = match.file;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;

  int em = default_pixel_height;
  if (spec.height < 0) {
    em = -spec.height;
  } else if (spec.height > 0) {
    long cell = face->ascender - face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF)
      cell = long{os2->usWinAscent} + os2->usWinDescent;
    if (cell <= 0) cell = face->units_per_EM;
    em = static_cast<int>(std::lround(static_cast<double>(spec.height) * face->units_per_EM / cell));
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, em))) != 0) return nullptr;

  data->embolden = spec.bold && match.weight < FC_WEIGHT_DEMIBOLD;
  data->oblique = spec.italic && match.slant == FC_SLANT_ROMAN;
  data->underline = spec.underline;
  const FT_Size_Metrics& m = face->size->metrics;
  data->ascent = ceil26_6(m.ascender);
  data->descent = ceil26_6(-m.descender);
  const int position = round26_6(-FT_MulFix(face->underline_position, m.y_scale));  // below the baseline
  data->underline_thickness = std::max(1, round26_6(FT_MulFix(face->underline_thickness, m.y_scale)));
  data->underline_top = data->ascent + position - data->underline_thickness / 2;
  return std::unique_ptr<FontFace>(new FontFace(std::move(data)));
}

FontFace::FontFace(std::unique_ptr<FaceData> data) : data_(std::move(data)) {}
FontFace::~FontFace() = default;

const std::string& FontFace::file() const { return data_->file; }
int FontFace::ascent() const { return data_->ascent; }
int FontFace::line_height() const { return data_->ascent + data_->descent; }

TextExtent FontFace::measure(std::u16string_view text) {
  data_->trim_cache();
  long long width = 0;
  for_each_code_point(text, [&](char32_t c) { width += data_->glyph(c).advance; });
  return {static_cast<int>(std::min<long long>(width, 1 << 30)), line_height()};
}

Coverage FontFace::render(std::u16string_view text, int limit) {
  struct Placed {
    const Glyph* glyph;
    int x;
  };
  data_->trim_cache();
  std::vector<Placed> placed;
  int pen = 0;
  for_each_code_point(text, [&](char32_t c) {
    if (pen >= limit) return;
    const Glyph& g = data_->glyph(c);
    placed.push_back({&g, pen});
    pen += g.advance;
  });

  const int ascent = data_->ascent;
  int left = 0, top = 0, right = pen, bottom = line_height();
  for (const Placed& p : placed) {
    if (p.glyph->width == 0 || p.glyph->height == 0) continue;
    left = std::min(left, p.x + p.glyph->left);
    right = std::max(right, p.x + p.glyph->left + p.glyph->width);
    top = std::min(top, ascent - p.glyph->top);
    bottom = std::max(bottom, ascent - p.glyph->top + p.glyph->height);
  }
  if (data_->underline) {
    top = std::min(top, data_->underline_top);
    bottom = std::max(bottom, data_->underline_top + data_->underline_thickness);
  }

  Coverage out;
  out.left = left;
  out.top = top;
  out.width = right - left;
  out.height = bottom - top;
  if (out.width <= 0 || out.height <= 0 || placed.empty()) return Coverage{};
  out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (const Placed& p : placed) {
    const Glyph& g = *p.glyph;
    const int x0 = p.x + g.left - left, y0 = ascent - g.top - top;
    for (int y = 0; y < g.height; ++y) {
      std::uint8_t* to = out.alpha.data() + static_cast<std::size_t>(y0 + y) * out.width + x0;
      const std::uint8_t* from = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
      for (int x = 0; x < g.width; ++x) to[x] = std::max(to[x], from[x]);
    }
  }
  if (data_->underline) {
    for (int y = 0; y < data_->underline_thickness; ++y) {
      std::uint8_t* to = out.alpha.data() + static_cast<std::size_t>(data_->underline_top - top + y) * out.width;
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
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
