#pragma once
// The faces one font draws with: the face chosen for the font's name first, then, for a
// character it lacks, the installed face fontconfig offers for that character at the same
// weight and slant. A character no installed face has is drawn by the chosen face (as
// its missing-glyph box).
//
// Threads: main thread only.
#include <memory>

#include "platform/font/fallback_faces.h"
#include "platform/font/sized_face.h"

namespace platform::font {

class FaceChain {
 public:
  FaceChain(std::unique_ptr<SizedFace> primary, std::unique_ptr<FallbackFaces> fallbacks);

  SizedFace& primary() { return *primary_; }
  // The face that draws the character: the chosen face when it has it, else the first
  // fallback that has it, else the chosen face.
  SizedFace& face_for(char32_t c);
  // True when the chosen face or a fallback has a glyph for the character.
  bool covers(char32_t c);
  // Between texts only.
  void trim_caches();

 private:
  std::unique_ptr<SizedFace> primary_;
  std::unique_ptr<FallbackFaces> fallbacks_;
};

}  // namespace platform::font
