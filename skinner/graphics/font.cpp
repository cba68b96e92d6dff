#include "skinner/graphics/font.h"

#include <map>
#include <utility>

#include "skinner/graphics/font_rep.h"

namespace skinner {

namespace {

// The process-wide font cache: made with the first Font, gone with the last. Entries
// expire with their last Font; an expired entry is replaced on the next lookup.
using FontKey = std::pair<int, std::u16string>;
struct FontCache {
  std::map<FontKey, std::weak_ptr<FontRep>> reps;
  long fonts = 0;
};
FontCache* cache = nullptr;

void add_font() {
  if (!cache) cache = new FontCache;
  ++cache->fonts;
}

void remove_font() {
  if (--cache->fonts == 0) {
    delete cache;
    cache = nullptr;
  }
}

std::shared_ptr<FontRep> find_or_make(int scale, std::u16string_view description) {
  FontKey key{scale, std::u16string(description)};
  auto it = cache->reps.find(key);
  if (it != cache->reps.end())
    if (std::shared_ptr<FontRep> rep = it->second.lock()) return rep;
  auto rep = std::make_shared<FontRep>(description, scale);
  cache->reps[std::move(key)] = rep;
  return rep;
}

}  // namespace

Font::Font(int scale) : scale_(scale) { add_font(); }

Font::~Font() {
  rep_.reset();
  remove_font();
}

Font::Font(const Font& other) : rep_(other.rep_), description_(other.description_), scale_(other.scale_) {
  add_font();
}

Font& Font::operator=(const Font& other) {
  rep_ = other.rep_;
  description_ = other.description_;
  scale_ = other.scale_;
  return *this;
}

void Font::set_description(std::u16string_view description) {
  description_ = std::u16string(description);
  rep_ = find_or_make(scale_, description);
}

bool Font::has_rep() const { return rep_ && rep_->valid(); }

Point Font::measure_text(std::u16string_view text) const {
  if (!has_rep()) return {};
  return rep_->measure(text);
}

}  // namespace skinner
