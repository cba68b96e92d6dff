/*
 * Reads a compiled skin through the loader's reader and refuses a failed read. It also refuses a
 * file larger than 0xFFFFFFFF bytes, because blob() passes the size as 32 bits. Otherwise it keeps
 * the bytes and validates them, clearing them again on failure so that blob() then views nothing.
 */
#include "tools/skin/skin_file_check.h"

#include "foundation/paths.h"
#include "skinner/skin/skin_file.h"

namespace skintool {

bool CheckedBlob::read(const std::string& skin, std::ostream& err) {
  skinner::SkinFile file = skinner::read_skin_file(os::from_native_path(skin));
  if (file.status != skinner::SkinFile::Status::loaded) {
    err << skin << ": " << skinner::describe(file) << "\n";
    return false;
  }
  if (file.bytes.size() > 0xFFFFFFFFu) {
    err << skin << ": malformed skin: too large\n";
    return false;
  }
  bytes_ = std::move(file.bytes);
  if (std::string reason = blob().validate(); !reason.empty()) {
    err << skin << ": malformed skin: " << reason << "\n";
    bytes_.clear();
    return false;
  }
  return true;
}

}  // namespace skintool
