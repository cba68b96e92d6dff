#pragma once
// The faces that draw the characters a font's chosen face lacks: fontconfig's ordered
// list of the installed faces for the requested family, weight and slant, searched for
// the first whose character set holds the character. Each face is opened once, at the
// chosen face's em, and kept; each character's answer is remembered.
//
// Threads: main thread only.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/font/sized_face.h"

namespace platform::font {

struct FallbackList;

class FallbackFaces {
 public:
  // `primary_file` is the chosen face's file, never offered again.
  FallbackFaces(std::string family, bool bold, bool italic, int em, std::string primary_file);
  ~FallbackFaces();
  FallbackFaces(const FallbackFaces&) = delete;
  FallbackFaces& operator=(const FallbackFaces&) = delete;

  // The face that draws the character, null when no installed face has it.
  SizedFace* face_for(char32_t c);
  // Empties the opened faces' glyph caches that are over their limit; between texts only.
  void trim_caches();

 private:
  SizedFace* open_entry(std::size_t k);

  std::string family_;
  bool bold_;
  bool italic_;
  int em_;
  std::string primary_file_;
  std::unique_ptr<FallbackList> list_;  // made on the first character the primary lacks
  std::unordered_map<char32_t, SizedFace*> by_character_;
  std::map<std::pair<std::string, int>, std::unique_ptr<SizedFace>> opened_;
};

}  // namespace platform::font
