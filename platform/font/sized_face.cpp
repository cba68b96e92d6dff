/*
 * Wraps one FreeType face at one pixel size together with the HarfBuzz font that shapes with it.
 * SizedFaceData caches character-to-glyph-index lookups (in a table below 0x500 and a hash above)
 * and rendered glyphs by index. All faces share one counted FreeType library. Metrics are zero and
 * the shaper is null until set_em. Glyph references stay valid until clear_glyphs, which set_em
 * and trim_cache call.
 */
#include "platform/font/sized_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::font {

namespace {

// trim_cache empties a face's glyphs once it holds at least this many.
constexpr std::size_t glyph_cache_limit = 4096;
// Characters below this are looked up in a table: the common case of Latin, Greek and
// Cyrillic text costs no hashing.
constexpr char32_t direct_map_size = 0x500;
// Marks a direct-table slot not yet looked up; it must differ from 0, which FreeType returns for a
// missing character.
constexpr std::uint32_t unknown = 0xFFFFFFFFu;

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
  // The library is made on the first acquire, and again after the last face has released it.
  if (!lib.ft && FT_Init_FreeType(&lib.ft) != 0) {
    lib.ft = nullptr;
    return nullptr;
  }
  ++lib.users;
  return lib.ft;
}

void release_library() {
  Library& lib = library();
  // Each face that opened successfully holds one count; the last release frees the library.
  if (--lib.users == 0) {
    FT_Done_FreeType(lib.ft);
    lib.ft = nullptr;
  }
}

// For example, 65 in 26.6 units rounds to (97 >> 6) = 1 pixel, while ceil26_6 gives (128 >> 6) =
// 2.
int round26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
int ceil26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

struct SizedFaceData {
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  std::string file;
  bool embolden = false;
  bool oblique = false;
  int ascent = 0;
  int descent = 0;
  int underline_top = 0;
  int underline_thickness = 0;
  std::array<std::uint32_t, direct_map_size> direct{};
  std::unordered_map<char32_t, std::uint32_t> indices;
  std::unordered_map<std::uint32_t, Glyph> glyphs;

  ~SizedFaceData() {
    if (shaper) hb_font_destroy(shaper);
    // release_library runs only when a face is held, matching its acquire; a failed FT_New_Face
    // has already released it.
    if (face) {
      FT_Done_Face(face);
      release_library();
    }
  }

  // Index 0 (missing) is cached too, so a missing character is not asked of FreeType twice.
  std::uint32_t index_of(char32_t c) {
    if (c < direct_map_size) {
      std::uint32_t& slot = direct[c];
      if (slot == unknown) slot = FT_Get_Char_Index(face, c);
      return slot;
    }
    if (auto it = indices.find(c); it != indices.end()) return it->second;
    return indices.emplace(c, FT_Get_Char_Index(face, c)).first->second;
  }

  const Glyph& glyph(std::uint32_t index) {
    if (auto it = glyphs.find(index); it != glyphs.end()) return it->second;
    Glyph g;
    // A failed load or render is cached as a default-constructed Glyph, so it is not retried.
    // NO_BITMAP forces outlines, which the synthesis below works on.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
      FT_GlyphSlot slot = face->glyph;
      // Synthesis comes before the advance is read, so a synthesised bold widens the advance as
      // well as the outline.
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
          // The bitmap's rows are pitch bytes apart; they are copied into rows exactly width bytes
          // wide.
          const unsigned char* from = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
          std::copy(from, from + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
        }
      }
    }
    // Rehashing an unordered_map does not move its elements, so references handed out stay valid
    // until the map is cleared.
    return glyphs.emplace(index, std::move(g)).first->second;
  }
};

namespace {

// HarfBuzz asks the face itself for characters and advances, so a synthesised bold
// widens the shaped line as it widens the drawn glyphs; positioning (marks, cursive
// joins) comes from the file's own tables through the parent font.
hb_bool_t nominal_glyph(hb_font_t*, void* data, hb_codepoint_t c, hb_codepoint_t* glyph, void*) {
  *glyph = static_cast<SizedFaceData*>(data)->index_of(c);
  // Returning false for index 0 tells HarfBuzz the font lacks the character.
  return *glyph != 0;
}

hb_position_t h_advance(hb_font_t*, void* data, hb_codepoint_t glyph, void*) {
  // Pixels times 64 gives 26.6, the same scale set on the parent font.
  return static_cast<SizedFaceData*>(data)->glyph(glyph).advance * 64;
}

// The parent reads the file's own tables at FreeType's scale. The sub font overrides only
// character lookup and horizontal advance, using data, so data must outlive the font;
// SizedFaceData's destructor destroys it.
hb_font_t* make_shaper(SizedFaceData& data) {
  FT_Face face = data.face;
  hb_face_t* hb_face = hb_ft_face_create_referenced(face);
  hb_font_t* parent = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  // Positions in 26.6 pixels, as FreeType scales this size.
  const auto scale = [&](FT_Fixed s) {
    // A 16.16 scale times units_per_EM gives the em in 26.6. For example, 2048 units at 16 px have
    // an x_scale of 32768, and 32768 × 2048 >> 16 = 1024, which is 16 × 64.
    return static_cast<int>((static_cast<std::int64_t>(s) * face->units_per_EM + (1 << 15)) >> 16);
  };
  hb_font_set_scale(parent, scale(face->size->metrics.x_scale), scale(face->size->metrics.y_scale));
  hb_font_set_ppem(parent, face->size->metrics.x_ppem, face->size->metrics.y_ppem);
  hb_font_t* font = hb_font_create_sub_font(parent);
  hb_font_destroy(parent);
  hb_font_funcs_t* funcs = hb_font_funcs_create();
  hb_font_funcs_set_nominal_glyph_func(funcs, nominal_glyph, nullptr, nullptr);
  hb_font_funcs_set_glyph_h_advance_func(funcs, h_advance, nullptr, nullptr);
  hb_font_funcs_make_immutable(funcs);
  hb_font_set_funcs(font, funcs, &data, nullptr);
  hb_font_funcs_destroy(funcs);
  return font;
}

}  // namespace

std::unique_ptr<SizedFace> SizedFace::open(const std::string& file, int index, bool embolden, bool oblique) {
  FT_Library ft = acquire_library();
  if (!ft) return nullptr;
  auto data = std::make_unique<SizedFaceData>();
  if (FT_New_Face(ft, file.c_str(), index, &data->face) != 0) {
    data->face = nullptr;
    release_library();
    return nullptr;
  }
  // data's destructor frees the face and releases the library here.
  if (!FT_IS_SCALABLE(data->face) || data->face->units_per_EM == 0) return nullptr;
  data->file = file;
  data->embolden = embolden;
  data->oblique = oblique;
  data->direct.fill(unknown);
  return std::unique_ptr<SizedFace>(new SizedFace(std::move(data)));
}

SizedFace::SizedFace(std::unique_ptr<SizedFaceData> data) : data_(std::move(data)) {}
SizedFace::~SizedFace() = default;

// The cell comes from the OS/2 Windows ascent and descent when the table exists (FreeType marks a
// missing one with version 0xFFFF), else from ascender minus descender, else from the em. For
// example, 2048 units with a cell of 2200 and height 20 give lround(18.62) = 19.
int SizedFace::em_for_cell_height(int height) const {
  FT_Face face = data_->face;
  long cell = face->ascender - face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF)
    cell = long{os2->usWinAscent} + os2->usWinDescent;
  if (cell <= 0) cell = face->units_per_EM;
  return static_cast<int>(std::lround(static_cast<double>(height) * face->units_per_EM / cell));
}

bool SizedFace::set_em(int pixels) {
  FT_Face face = data_->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixels))) != 0) return false;
  const FT_Size_Metrics& m = face->size->metrics;
  // Rounded up, so the line box holds the whole ascent and descent.
  data_->ascent = ceil26_6(m.ascender);
  data_->descent = ceil26_6(-m.descender);
  // In font units the underline position is negative below the baseline, so negating it gives
  // pixels below the baseline. Subtracting half the thickness centres the line there: ascent 12,
  // position 2 and thickness 3 give a top of 13.
  const int position = round26_6(-FT_MulFix(face->underline_position, m.y_scale));  // below the baseline
  data_->underline_thickness = std::max(1, round26_6(FT_MulFix(face->underline_thickness, m.y_scale)));
  data_->underline_top = data_->ascent + position - data_->underline_thickness / 2;
  // Glyphs rendered at the old size are dropped, and the shaper is rebuilt at the new scale.
  clear_glyphs();
  if (data_->shaper) hb_font_destroy(data_->shaper);
  data_->shaper = make_shaper(*data_);
  return true;
}

std::uint32_t SizedFace::glyph_index(char32_t c) { return data_->index_of(c); }
const Glyph& SizedFace::glyph(std::uint32_t index) { return data_->glyph(index); }

const Glyph* SizedFace::look_up_glyph(char32_t c) {
  const std::uint32_t index = data_->index_of(c);
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  // Control characters get glyph 0's entry instead of null, so they do not force the shaping path.
  // Any other missing character gives null.
  const Glyph* g = index != 0 || control ? &data_->glyph(index) : nullptr;
  // lacking_ records a character that was looked up and found missing, as distinct from a null
  // slot, which was never looked up.
  if (c < direct_limit) direct_glyphs_[c] = g ? g : &lacking_;
  return g;
}

// Both caches are cleared together, because direct_glyphs_ points into glyphs.
void SizedFace::clear_glyphs() {
  data_->glyphs.clear();
  direct_glyphs_.fill(nullptr);
}

void SizedFace::trim_cache() {
  // Below the limit, nothing is cleared and the glyph references stay valid.
  if (data_->glyphs.size() >= glyph_cache_limit) clear_glyphs();
}

hb_font_t* SizedFace::shaper() const { return data_->shaper; }
const std::string& SizedFace::file() const { return data_->file; }
int SizedFace::ascent() const { return data_->ascent; }
int SizedFace::descent() const { return data_->descent; }
int SizedFace::underline_top() const { return data_->underline_top; }
int SizedFace::underline_thickness() const { return data_->underline_thickness; }

}  // namespace platform::font
