#include "platform/font/fallback_faces.h"

#include <fontconfig/fontconfig.h>

namespace platform::font {

namespace {

// A hostile text may ask about every code point; past this many the answers are forgotten.
constexpr std::size_t character_cache_limit = 1 << 16;

}  // namespace

struct FallbackList {
  struct Entry {
    std::string file;
    int index = 0;
    FcCharSet* characters = nullptr;  // owned by the font set
    bool embolden = false;
    bool oblique = false;
    bool failed = false;  // the file would not open: never tried again
  };
  FcFontSet* set = nullptr;
  std::vector<Entry> entries;

  ~FallbackList() {
    if (set) FcFontSetDestroy(set);
  }
};

FallbackFaces::FallbackFaces(std::string family, bool bold, bool italic, int em, std::string primary_file)
    : family_(std::move(family)), bold_(bold), italic_(italic), em_(em), primary_file_(std::move(primary_file)) {}

FallbackFaces::~FallbackFaces() = default;

namespace {

// fontconfig's order of the installed faces for the family, weight and slant (the same
// wishes the chosen face was matched with), trimmed to faces that add characters, without
// faces that have no outlines (bitmap colour emoji, which this renderer cannot draw).
std::unique_ptr<FallbackList> sorted_faces(const std::string& family, bool bold, bool italic) {
  auto list = std::make_unique<FallbackList>();
  if (!FcInit()) return list;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return list;
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  list->set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!list->set) return list;
  for (int k = 0; k < list->set->nfont; ++k) {
    FcPattern* font = list->set->fonts[k];
    FcChar8* file = nullptr;
    FcCharSet* characters = nullptr;
    FcBool outline = FcTrue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch || !characters) continue;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    if (!outline) continue;
    FallbackList::Entry e;
    e.file = reinterpret_cast<const char*>(file);
    e.characters = characters;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_INDEX, 0, &e.index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    e.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    e.oblique = italic && slant == FC_SLANT_ROMAN;
    list->entries.push_back(std::move(e));
  }
  return list;
}

}  // namespace

SizedFace* FallbackFaces::open_entry(std::size_t k) {
  FallbackList::Entry& e = list_->entries[k];
  const auto key = std::make_pair(e.file, e.index);
  if (auto it = opened_.find(key); it != opened_.end()) return it->second.get();
  std::unique_ptr<SizedFace> face = SizedFace::open(e.file, e.index, e.embolden, e.oblique);
  if (!face || !face->set_em(em_)) {
    e.failed = true;
    return nullptr;
  }
  return opened_.emplace(key, std::move(face)).first->second.get();
}

SizedFace* FallbackFaces::face_for(char32_t c) {
  if (auto it = by_character_.find(c); it != by_character_.end()) return it->second;
  if (!list_) list_ = sorted_faces(family_, bold_, italic_);
  SizedFace* found = nullptr;
  for (std::size_t k = 0; k < list_->entries.size() && !found; ++k) {
    const FallbackList::Entry& e = list_->entries[k];
    if (e.failed || e.file == primary_file_ || !FcCharSetHasChar(e.characters, c)) continue;
    // The character set is fontconfig's summary; the face itself has the last word.
    if (SizedFace* face = open_entry(k); face && face->has(c)) found = face;
  }
  if (by_character_.size() >= character_cache_limit) by_character_.clear();
  by_character_.emplace(c, found);
  return found;
}

void FallbackFaces::trim_caches() {
  for (auto& [key, face] : opened_) face->trim_cache();
}

}  // namespace platform::font
