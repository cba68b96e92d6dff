#include "skinner/skin/skin_file.h"

#include "foundation/file.h"
#include "foundation/paths.h"
#include "foundation/whole_file.h"
#include "foundation/zip_file.h"
#include "platform/bytes/byte_order.h"

namespace skinner {
namespace {

// The few fields of a ZIP local header that tell why the reader passed over an entry or
// stopped at it; the reader itself only says that it stopped.
struct LocalHeader {
  static constexpr std::uint32_t signature = 0x04034B50;
  static constexpr std::uint32_t central_signature = 0x02014B50;
  static constexpr std::uint32_t end_signature = 0x06054B50;
  static constexpr std::int32_t size = 30;

  std::uint32_t magic = 0;  // 0 when fewer than 4 bytes are there
  std::uint16_t method = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t original_size = 0;

  bool is_entry() const { return magic == signature; }
  bool is_compressed() const { return is_entry() && (method != 0 || compressed_size != original_size); }
  // The entries end where the central directory or its end record begins.
  bool ends_entries() const { return magic == central_signature || magic == end_signature; }

  static LocalHeader at(os::File& file, std::int64_t offset) {
    LocalHeader h;
    unsigned char b[size] = {};
    if (offset > 0x7FFFFFFF || !file.seek(static_cast<std::int32_t>(offset))) return h;
    const std::int32_t got = file.read(b, size);
    if (got >= 4) h.magic = platform::load_le32(b);
    if (got == size) {
      h.method = platform::load_le16(b + 8);
      h.compressed_size = platform::load_le32(b + 18);
      h.original_size = platform::load_le32(b + 22);
    }
    return h;
  }
};

// The blob read whole under the cap; a short read gives `short_read`.
SkinFile::Status read_blob(liba::ResourceReader& source, std::u16string_view path, SkinFile::Status short_read,
                           std::vector<std::uint8_t>& bytes) {
  switch (liba::read_whole(source, SkinFile::cap, path, bytes)) {
    case liba::WholeRead::ok: return SkinFile::Status::loaded;
    case liba::WholeRead::missing: return SkinFile::Status::missing;
    case liba::WholeRead::too_large: return SkinFile::Status::too_large;
    case liba::WholeRead::short_read: break;
  }
  return short_read;
}

}  // namespace

SkinFile read_skin_file(std::u16string_view path) {
  SkinFile result;
  {
    liba::ZipFile zip(path);
    os::File raw(path, os::Read);
    std::int64_t header = 0;  // the local header of the entry the scan is on, or stopped at
    for (std::u16string name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
      // The reader takes a compressed entry whose header carries no sizes (one written
      // with a data descriptor) for an empty stored one; its data is not what it seems.
      if (LocalHeader::at(raw, header).is_compressed()) {
        result.status = SkinFile::Status::compressed_archive;
        return result;
      }
      header = std::int64_t{zip.data_offset()} + zip.size();
      if (!os::same_path(os::path_extension(name), u"skin")) continue;
      result.status = read_blob(zip, path, SkinFile::Status::short_archive_entry, result.bytes);
      return result;
    }
    // Where the scan stopped: the clean end of an archive, or something it could not read.
    // A file that does not begin with an entry is no archive, and is read whole below.
    const LocalHeader stop = LocalHeader::at(raw, header);
    const bool archive = header > 0 || stop.is_entry() || stop.ends_entries();
    if (archive) {
      if (stop.is_compressed()) {
        result.status = SkinFile::Status::compressed_archive;
      } else if (stop.ends_entries() || (header == raw.size() && header > 0)) {
        result.status = SkinFile::Status::archive_without_blob;
      } else {
        result.status = SkinFile::Status::damaged_archive;
        result.archive_end = header;
      }
      return result;
    }
  }
  os::File file(path, os::Read);
  if (!file.is_ok()) return result;
  result.status = read_blob(file, path, SkinFile::Status::short_file, result.bytes);
  return result;
}

std::string describe(const SkinFile& file) {
  switch (file.status) {
    case SkinFile::Status::loaded:
      return {};
    case SkinFile::Status::missing:
      return "cannot be opened";
    case SkinFile::Status::short_archive_entry:
      return "the skin entry of the archive is shorter than its header says";
    case SkinFile::Status::short_file:
      return "the file could not be read whole";
    case SkinFile::Status::too_large:
      return "the skin blob is larger than the " + std::to_string(SkinFile::cap.bytes) + " bytes a skin may hold";
    case SkinFile::Status::compressed_archive:
      return "the archive's entries are compressed; a skin archive stores them uncompressed";
    case SkinFile::Status::archive_without_blob:
      return "the archive holds no skin blob (no entry whose name ends in .skin)";
    case SkinFile::Status::damaged_archive:
      return "the archive is damaged: no entry can be read at byte " + std::to_string(file.archive_end);
  }
  return {};
}

}  // namespace skinner
