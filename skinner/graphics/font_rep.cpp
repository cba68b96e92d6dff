/*
 * Parses skin font descriptions, turns a point size into a pixel height at 96 dpi, opens the
 * platform face and blends its glyph coverage into a bitmap. The constructor parses, logs,
 * computes the height and opens the face only when that height is within the face's limit. A rep
 * without a face measures (0, 0) and draws nothing. draw renders the coverage once, for the width
 * left up to the visible right edge, then blends each covered pixel into the target row by row.
 */
#include "skinner/graphics/font_rep.h"

#include <algorithm>
#include <limits>

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/font/font_face.h"

namespace skinner {

namespace {

constexpr std::size_t max_face_length = 31;

bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// A decimal integer with an optional sign at `i`, within the 32-bit range.
bool parse_int(std::u16string_view text, std::size_t& i, std::int32_t& value) {
  bool negative = false;
  // The sign is consumed before the digit start is recorded, so a lone sign fails below.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const std::size_t digits = i;
  std::int64_t v = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    v = v * 10 + (text[i++] - u'0');
    // Allowing one past INT32_MAX lets -2147483648 parse, while the check after negation rejects
    // +2147483648.
    if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  if (i == digits) return false;
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::uint32_t mix(std::uint32_t target, std::uint32_t colour, std::uint32_t coverage) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t t = (target >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
    // Blends one channel with rounding: colour 255 over target 0 at coverage 128 gives (32640 +
    // 127) / 255 = 128. The alpha byte is always set opaque.
    out |= ((c * coverage + t * (255 - coverage) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

std::optional<FontDescription> parse_font_description(std::u16string_view text) {
  FontDescription d;
  std::int32_t values[4] = {};
  std::size_t i = 0;
  for (int k = 0; k < 4; ++k) {
    while (i < text.size() && is_space(text[i])) ++i;
    if (!parse_int(text, i, values[k])) return std::nullopt;
    // Each integer must end at whitespace or at the end of the text, so "9x" fails.
    if (i < text.size() && !is_space(text[i])) return std::nullopt;
  }
  while (i < text.size() && is_space(text[i])) ++i;
  d.points = values[0];
  d.bold = values[1] != 0;
  d.italic = values[2] != 0;
  d.underline = values[3] != 0;
  // The face is everything left, inner spaces included, cut to 31 units.
  d.face = std::u16string(text.substr(i, max_face_length));
  return d;
}

std::int64_t font_pixel_height(std::int32_t points, int scale) {
  // 9 points at scale 1 gives -(9 * 96) / 72 = -12; the 64-bit product keeps large points times
  // scale from overflowing.
  return -(std::int64_t{points} * scale * 96) / 72;
}

FontRep::FontRep(std::u16string_view description, int scale) {
  const std::optional<FontDescription> d = parse_font_description(description);
  if (!d) return;
  liba::log() << u"Creating font: {" << description << u"}\n";
  liba::log() << u"height=" << d->points << u" name.scale=" << static_cast<std::int32_t>(scale) << u"}\n";
  const std::int64_t height = font_pixel_height(d->points, scale);
  liba::log() << u"dpiy=96 log_font.lfHeight=" << static_cast<long>(height) << u"}\n";
  // A height outside the face's limit skips opening, leaving face_ null and the rep invalid.
  if (height >= -platform::font::FontFace::max_pixel_height && height <= platform::font::FontFace::max_pixel_height) {
    platform::font::FontSpec spec;
    spec.face = liba::utf16_to_utf8(d->face);
    spec.height = static_cast<int>(height);
    spec.bold = d->bold;
    spec.italic = d->italic;
    spec.underline = d->underline;
    face_ = platform::font::FontFace::open(spec);
  }
  if (!face_) {
    liba::log() << u"ERROR: FontRep::FontRep() Failed to create font\n";
    return;
  }
  // Set only when a face opened; otherwise pixel_height stays 0.
  pixel_height_ = static_cast<std::int32_t>(height);
}

FontRep::~FontRep() = default;

Point FontRep::measure(std::u16string_view text) const {
  if (!face_) return {};
  const platform::font::TextExtent e = face_->measure(text);
  return {e.width, e.height};
}

void FontRep::draw(Bitmap& target, const PixelRect& clip, std::int32_t x, std::int32_t y, std::u16string_view text,
                   std::uint32_t argb) const {
  const PixelRect visible = clip.intersect(target.bounds());
  if (!face_ || visible.empty() || text.empty()) return;
  // limit is the width from x to the visible right edge; text starting at or past that edge draws
  // nothing. It is capped at 2^30 to fit an int.
  const std::int64_t limit = std::int64_t{visible.right} - x;
  if (limit <= 0) return;
  const platform::font::Coverage c = face_->render(text, static_cast<int>(std::min<std::int64_t>(limit, 1 << 30)));
  const PixelRect area =
      PixelRect::from_position_size(std::int64_t{x} + c.left, std::int64_t{y} + c.top, c.width, c.height)
          .intersect(visible);
  for (int row = area.top; row < area.bottom; ++row) {
    // cov points at this target row's coverage row, offset by the glyph box's origin.
    const std::uint8_t* cov = c.alpha.data() + static_cast<std::size_t>(row - (std::int64_t{y} + c.top)) * c.width;
    std::uint32_t* to = target.row(row);
    for (int col = area.left; col < area.right; ++col) {
      const std::uint8_t a = cov[col - (std::int64_t{x} + c.left)];
      // Zero coverage leaves the pixel, full coverage stores the colour opaque, and partial
      // coverage blends through mix.
      if (a != 0) to[col] = a == 255 ? (argb | 0xFF000000u) : mix(to[col], argb, a);
    }
  }
}

}  // namespace skinner
