#include "skinner/skin/skin_file.h"

#include "foundation/file.h"
#include "foundation/paths.h"
#include "foundation/zip_file.h"

namespace skinner {
namespace {

// The file and archive readers already read until the count is reached or the data ends.
template <class Source>
bool read_all(Source& source, std::vector<std::uint8_t>& bytes) {
  const auto size = static_cast<std::int32_t>(bytes.size());
  return source.read(bytes.data(), size) == size;
}

}  // namespace

SkinFile read_skin_file(std::u16string_view path) {
  SkinFile result;
  {
    liba::ZipFile zip(path);
    for (std::u16string name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
      if (!os::same_path(os::path_extension(name), u"skin")) continue;
      // The reader has checked that the entry's data lies inside the archive, so its
      // size is no larger than the file.
      result.bytes.resize(static_cast<std::size_t>(zip.size()));
      result.status = read_all(zip, result.bytes) ? SkinFile::Status::loaded : SkinFile::Status::short_archive_entry;
      return result;
    }
  }
  os::File file(path, os::Read);
  if (!file.is_ok()) return result;
  result.bytes.resize(static_cast<std::size_t>(file.size()));
  result.status = read_all(file, result.bytes) ? SkinFile::Status::loaded : SkinFile::Status::short_file;
  return result;
}

}  // namespace skinner
