#include "foundation/zip_file.h"

#include <algorithm>
#include <limits>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/bytes/byte_order.h"

namespace liba {

namespace {
constexpr std::uint32_t local_header_signature = 0x04034B50;
// Signature, version, flags, method, time, date, CRC-32, two sizes, two lengths.
constexpr std::int64_t local_header_size = 30;
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
}  // namespace

ZipFile::ZipFile(std::u16string_view path) : file_(path, os::Read), archive_size_(file_.size()) {}

void ZipFile::clear_entry() {
  position_ = 0;
  data_offset_ = 0;
  entry_size_ = 0;
}

std::u16string ZipFile::next_entry() {
  // Until an entry is accepted none is current, so a failed scan cannot leave reads
  // pointing at whatever the scan stopped on.
  clear_entry();
  const std::int64_t archive_size = archive_size_;
  const std::int64_t header = next_header_;
  // Every length below comes from the file: each is checked against what the file holds
  // before it is used, so nothing is allocated or read beyond the archive.
  if (header + local_header_size > archive_size) return {};
  unsigned char h[local_header_size];
  if (!file_.seek(next_header_) || file_.read(h, local_header_size) != local_header_size) return {};
  if (platform::load_le32(h) != local_header_signature) return {};
  const std::uint16_t method = platform::load_le16(h + 8);
  const std::uint32_t compressed_size = platform::load_le32(h + 18);
  const std::uint32_t uncompressed_size = platform::load_le32(h + 22);
  const std::uint16_t name_length = platform::load_le16(h + 26);
  const std::uint16_t extra_length = platform::load_le16(h + 28);

  const std::int64_t name_offset = header + local_header_size;
  const std::int64_t data_offset = name_offset + name_length + extra_length;
  if (data_offset > archive_size) return {};
  std::string name(name_length, '\0');
  if (name_length != 0 && file_.read(name.data(), name_length) != name_length) return {};
  if (extra_length != 0 && file_.skip(extra_length) != extra_length) return {};

  // A compressed entry ends the scan: there is no decompression here. Equal sizes do not
  // prove an entry stored (a deflated entry with a data descriptor has both 0), the method
  // does.
  if (method != 0 || compressed_size != uncompressed_size) return {};
  // An entry whose data does not lie inside the archive is not an entry.
  if (data_offset + std::int64_t{uncompressed_size} > std::min(archive_size, int32_max)) return {};

  // The name is a zero-terminated narrow string. An empty name reads as the end of the
  // scan, so it ends the scan here too, with no entry current.
  name.resize(std::min(name.size(), name.find('\0')));
  if (name.empty()) return {};

  data_offset_ = static_cast<std::int32_t>(data_offset);
  entry_size_ = static_cast<std::int32_t>(uncompressed_size);
  position_ = 0;
  next_header_ = data_offset_ + entry_size_;
  return narrow_to_wide(name);
}

bool ZipFile::find(std::u16string_view name) {
  next_header_ = 0;
  const std::u16string wanted = os::normalise_path(name);
  // next_header_ grows with every entry and is bounded by the archive's size, so the
  // scan ends.
  for (;;) {
    std::u16string entry = next_entry();
    if (entry.empty()) return false;
    if (os::normalise_path(entry) == wanted) return true;
  }
}

std::int32_t ZipFile::read(void* buffer, std::int32_t count) {
  const std::int32_t left = entry_size_ - position_;
  const std::int32_t n = std::min(count, left);
  if (n <= 0) return 0;
  const std::int32_t got = file_.read(buffer, n);
  position_ += got;
  return got;
}

std::int32_t ZipFile::skip(std::int32_t count) {
  // Both directions stop at the entry's bounds.
  std::int32_t n = count > 0 ? std::min(count, entry_size_ - position_) : std::max(count, -position_);
  if (count > 0 && n < 0) n = 0;
  if (n == 0) return 0;
  const std::int32_t moved = file_.skip(n);
  position_ += moved;
  return moved;
}

bool ZipFile::seek(std::int32_t position) {
  // A negative position would reach bytes before the entry.
  if (position < 0 || std::int64_t{data_offset_} + position > int32_max) return false;
  position_ = position;
  return file_.seek(data_offset_ + position);
}

}  // namespace liba
