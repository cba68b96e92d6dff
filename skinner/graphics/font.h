#pragma once
// A font made from a skin description "height bold italic underline face" (for example
// "9 1 0 0 Tahoma"), shared through a process-wide cache keyed by (scale, description),
// which exists while any Font does.
//
// Threads: main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "skinner/graphics/point.h"
#include "skinner/graphics/shared_cache.h"

namespace skinner {

class FontRep;

class Font {
 public:
  explicit Font(int scale = 1);

  // Makes or shares the font of the description; a description that does not parse
  // leaves the font empty (text with it is not drawn and measures (0, 0)).
  void set_description(std::u16string_view description);
  const std::u16string& description() const { return description_; }
  int scale() const { return scale_; }
  bool has_rep() const;

  // Width and height of one line of the text in pixels; width 0 for an empty text.
  Point measure_text(std::u16string_view text) const;

  const FontRep* rep() const { return rep_.get(); }

 private:
  using Cache = SharedCache<std::pair<int, std::u16string>, FontRep>;

  Cache::User cache_user_;
  std::shared_ptr<FontRep> rep_;
  std::u16string description_;
  int scale_ = 1;
};

}  // namespace skinner
