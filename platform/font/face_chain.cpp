/*
 * Picks a face for a character: the primary when it has the character, else the face the fallbacks
 * return, else the primary again, so the caller always gets a face.
 */
#include "platform/font/face_chain.h"

namespace platform::font {

FaceChain::FaceChain(std::unique_ptr<SizedFace> primary, std::unique_ptr<FallbackFaces> fallbacks)
    : primary_(std::move(primary)), fallbacks_(std::move(fallbacks)) {}

SizedFace& FaceChain::face_for(char32_t c) {
  if (primary_->has(c)) return *primary_;
  SizedFace* other = fallbacks_->face_for(c);
  return other ? *other : *primary_;
}

bool FaceChain::covers(char32_t c) { return primary_->has(c) || fallbacks_->face_for(c) != nullptr; }

void FaceChain::trim_caches() {
  primary_->trim_cache();
  fallbacks_->trim_caches();
}

}  // namespace platform::font
