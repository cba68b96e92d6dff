#pragma once
// The soak's music: a temporary tree of several folders, nested, holding short files of
// every kind the player reads (PCM, IMA ADPCM and GSM in WAV, MP3 and MP2 also inside a
// RIFF, Ogg Vorbis, chained too, Musepack SV7 and SV8), a few damaged ones, and an empty
// folder. Each lasts a few seconds at most, so tracks end and advance on their own.
//
// Threads: the caller's only.
#include <string>
#include <vector>

#include "tests/player/player_test_support.h"

namespace soak {

class MusicTree {
 public:
  // Writes the tree; false (with a line on stderr) when a fixture is missing.
  bool create();

  // The tree's top folder, without a trailing separator.
  std::u16string root() { return files_.folder(); }
  const std::string& root_path() const { return files_.dir().path(); }
  int file_count() const { return file_count_; }
  int folder_count() const { return static_cast<int>(folders_.size()); }

 private:
  bool copy_fixture(const std::string& fixture, const std::string& relative);

  playertest::MusicFolder files_;
  std::vector<std::string> folders_;
  int file_count_ = 0;
};

}  // namespace soak
