#include "skinner/skin_file.h"

#include "foundation/file.h"
#include "foundation/paths.h"
#include "foundation/zip_file.h"

namespace skinner {
namespace {

// Reads until the buffer is full or the source gives nothing more.
template <class Source>
bool read_all(Source& source, std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::int32_t n = source.read(bytes.data() + done, static_cast<std::int32_t>(bytes.size() - done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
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
