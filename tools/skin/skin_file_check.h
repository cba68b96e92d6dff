#pragma once
// The first steps of `dump` and `render`: read a compiled skin as the program's loader
// does and check its blob, so that both commands refuse a skin with the same one line.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "skinner/skin/skin_blob.h"

namespace skintool {

class CheckedBlob {
 public:
  // False with "FILE: reason" on `err` when the file gives no blob (missing, compressed
  // or damaged archive, ...) or the blob fails the loader's validation.
  bool read(const std::string& skin, std::ostream& err);

  // A view of the checked bytes; valid while this object lives.
  skinner::blob::SkinBlob blob() const {
    return skinner::blob::SkinBlob(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace skintool
