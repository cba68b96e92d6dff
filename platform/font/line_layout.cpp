/*
 * Lays out one line in one of two ways. lay_out_simply places each UTF-16 unit straight from the
 * primary face when all of them qualify. Otherwise the text is decoded to code points, and
 * split_runs gives each one a face, a script and a bidi level and groups neighbours that agree
 * into runs. shape_run then shapes the runs in visual order on one shared 26.6 pen. The members
 * text_, faces_, scripts_, runs_ and buffer_ are scratch space reused from line to line.
 */
#include "platform/font/line_layout.h"

#include <hb.h>

#include <algorithm>

#include "platform/font/bidi_levels.h"

namespace platform::font {

namespace {

// Characters that need no shaping and run left to right: Latin to Latin Extended-B, the
// spacing modifiers, Greek and Cyrillic without their combining marks, general
// punctuation without the invisible formatting marks, and the currency signs.
bool is_simple(char32_t c) {
  return c < 0x0300 || (c >= 0x0370 && c < 0x0483) || (c >= 0x048A && c < 0x0530) ||
         (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20C0);
}

// C0 and C1 controls; split_runs leaves them on the primary face instead of asking for a fallback.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Characters that belong with the one before them: combining marks, joiners and other
// invisible format characters.
bool clings(hb_unicode_general_category_t category) {
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

// Runs in these scripts are shaped with kerning and ligatures turned off.
bool simple_script(hb_script_t script) {
  return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
         script == HB_SCRIPT_COMMON;
}

// Rounds 26.6 units to pixels, half up, clamped to ±2^30; for example, 100 (1.5625 px) gives (132
// >> 6) = 2.
int to_pixels(long long v26_6) { return static_cast<int>(std::clamp<long long>((v26_6 + 32) >> 6, -(1 << 30), 1 << 30)); }

// Indices in out are code points, not UTF-16 units; a lone surrogate becomes U+FFFD.
void decode(std::u16string_view text, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out.push_back(c);
  }
}

}  // namespace

LineLayout::LineLayout() : buffer_(hb_buffer_create()) {}
LineLayout::~LineLayout() { hb_buffer_destroy(buffer_); }

void LineLayout::lay_out(FaceChain& faces, std::u16string_view text, bool place) {
  glyphs_.clear();
  width_ = 0;
  // An empty text leaves width 0 and no glyphs. A failed simple pass has already emptied glyphs_,
  // so shaping starts clean.
  if (text.empty() || lay_out_simply(faces.primary(), text, place)) return;
  decode(text, text_);

  split_runs(faces);
  std::vector<std::uint8_t> levels(runs_.size());
  for (std::size_t k = 0; k < runs_.size(); ++k) levels[k] = runs_[k].level;
  long long pen = 0;  // 26.6
  for (std::size_t k : visual_order(levels)) shape_run(runs_[k], pen);
  // Advances may be negative, so the width is kept from going below 0.
  width_ = std::max(0, to_pixels(pen));
}

// Returns false at the first unit that is not simple or that the face cannot give directly,
// discarding what was placed so far.
bool LineLayout::lay_out_simply(SizedFace& face, std::u16string_view text, bool place) {
  long long pen = 0;
  // No simple character is a surrogate, so the units are the characters.
  for (char16_t c : text) {
    const Glyph* g = is_simple(c) ? face.direct_glyph(c) : nullptr;
    if (!g) {
      glyphs_.clear();
      return false;
    }
    if (place) {
      // The pen and the origin are the same here and nothing is raised; both are capped to fit an
      // int.
      const int at = static_cast<int>(std::min<long long>(pen, 1 << 30));
      glyphs_.push_back({g, at, at, 0});
    }
    pen += g->advance;
  }
  width_ = std::min<long long>(pen, 1 << 30);
  return true;
}

void LineLayout::split_runs(FaceChain& faces) {
  const std::size_t n = text_.size();
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  // When needs_bidi says no, every character gets level 0 (left to right).
  const std::vector<std::uint8_t> levels =
      needs_bidi(text_) ? bidi_levels(text_) : std::vector<std::uint8_t>(n, 0);

  faces_.assign(n, &faces.primary());
  scripts_.assign(n, HB_SCRIPT_COMMON);
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = text_[i];
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
    // Format characters always stay on the previous character's face; marks stay only when that
    // face has them, so a base and its marks are shaped together. Other characters, except
    // controls and format characters, take the chain's face; those exceptions, including a format
    // character at index 0, stay on the primary face.
    if (i > 0 && clings(category) &&
        (category == HB_UNICODE_GENERAL_CATEGORY_FORMAT || faces_[i - 1]->has(c)))
      faces_[i] = faces_[i - 1];
    else if (!is_control(c) && category != HB_UNICODE_GENERAL_CATEGORY_FORMAT)
      faces_[i] = &faces.face_for(c);
    scripts_[i] = hb_unicode_script(unicode, c);
  }
  // Common and inherited characters (spaces, digits, punctuation, marks) take the script
  // of the text around them: the one before, or at the start the first real one.
  int current = HB_SCRIPT_INVALID;
  // For example, "12 abc" backfills Latin into positions 0 to 2 once the 'a' is seen, and in "abc
  // 1" the space and the digit take Latin. A text with no real script stays Common throughout.
  for (std::size_t i = 0; i < n; ++i) {
    const int s = scripts_[i];
    if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) {
      if (current != HB_SCRIPT_INVALID) scripts_[i] = current;
    } else {
      if (current == HB_SCRIPT_INVALID)
        for (std::size_t j = 0; j < i; ++j) scripts_[j] = s;
      current = s;
    }
  }

  runs_.clear();
  // A new run starts wherever the face, the script or the level changes.
  for (std::size_t i = 0; i < n; ++i) {
    if (!runs_.empty()) {
      Run& last = runs_.back();
      if (last.face == faces_[i] && last.script == scripts_[i] && last.level == levels[i]) {
        ++last.length;
        continue;
      }
    }
    runs_.push_back({i, 1, faces_[i], scripts_[i], levels[i]});
  }
}

void LineLayout::shape_run(const Run& run, long long& pen) {
  // A value of 0 over the whole buffer turns each feature off.
  static const hb_feature_t plain[] = {
      {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  hb_buffer_clear_contents(buffer_);
  // The whole line is the context, so letters join across the edges of runs.
  hb_buffer_add_utf32(buffer_, reinterpret_cast<const std::uint32_t*>(text_.data()), static_cast<int>(text_.size()),
                      static_cast<unsigned>(run.start), static_cast<int>(run.length));
  // Odd bidi levels are right to left.
  hb_buffer_set_direction(buffer_, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  const auto script = static_cast<hb_script_t>(run.script);
  hb_buffer_set_script(buffer_, script);
  hb_buffer_set_language(buffer_, hb_language_get_default());
  const bool simple = simple_script(script);
  // Scripts other than the simple ones are shaped with HarfBuzz's default features.
  hb_shape(run.face->shaper(), buffer_, simple ? plain : nullptr, simple ? 2 : 0);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer_, &count);
  for (unsigned k = 0; k < count; ++k) {
    // After shaping, codepoint holds a glyph index in the run's face; the Glyph is kept by
    // reference into that face's cache.
    const Glyph& g = run.face->glyph(info[k].codepoint);
    // The pen is the rounded position before this glyph, x adds the shaper's x offset, and y is
    // the shaper's y offset, which is positive upward.
    glyphs_.push_back({&g, to_pixels(pen), to_pixels(pen + position[k].x_offset), to_pixels(position[k].y_offset)});
    pen += position[k].x_advance;
  }
}

}  // namespace platform::font
