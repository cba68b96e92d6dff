/*
 * A Font keeps its description and shares a FontRep from the cache keyed by (scale, description);
 * measuring goes through the rep and gives (0, 0) when the rep is missing or invalid.
 */
#include "skinner/graphics/font.h"

#include "skinner/graphics/font_rep.h"

namespace skinner {

Font::Font(int scale) : scale_(scale) {}

void Font::set_description(std::u16string_view description) {
  description_ = std::u16string(description);
  rep_ = cache_user_.find_or_make({scale_, description_},
                                  [&] { return std::make_shared<FontRep>(description_, scale_); });
}

bool Font::has_rep() const { return rep_ && rep_->valid(); }

Point Font::measure_text(std::u16string_view text) const {
  if (!has_rep()) return {};
  return rep_->measure(text);
}

}  // namespace skinner
