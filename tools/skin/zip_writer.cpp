/*
 * Builds a ZIP archive in memory from uncompressed entries. Each add call appends one local header
 * and its data to body_, and records the name, checksum, size and header offset in entries_.
 * finish copies body_ and appends one central directory record per recorded entry, then the end
 * record that points back at that directory. Because finish leaves the writer unchanged, more
 * entries can be added after it and finish called again.
 */
#include "tools/skin/zip_writer.h"

#include <array>
#include <limits>

namespace skintool {
namespace {

constexpr std::uint16_t version_needed = 10;  // 1.0: stored entries
constexpr std::uint16_t dos_time = 0;         // 00:00:00
constexpr std::uint16_t dos_date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::uint16_t utf8_name_flag = 1 << 11;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Sets the UTF-8 name flag only when some byte is 0x80 or above, so plain ASCII names carry flags
// of 0.
std::uint16_t flags_for(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return utf8_name_flag;
  return 0;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  // Built once, on the first call, by shifting each byte value through eight rounds; later calls
  // reuse the table.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  // Starts from all ones and inverts at the end, so empty input gives 0.
  return crc ^ 0xFFFFFFFFu;
}

bool ZipWriter::add(std::string_view name, const std::vector<std::uint8_t>& data) {
  constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
  if (entries_.size() >= 0xFFFF || name.size() > 0xFFFF) return false;
  // A local header is 30 bytes before its name, so an entry needs 30 + name + data bytes; its
  // offset and size must still fit in 32 bits.
  if (body_.size() + 30 + name.size() + data.size() > limit) return false;
  // The offset is taken before the header is written, so it points at that header's first byte.
  Entry e{std::string(name), crc32(data.data(), data.size()), static_cast<std::uint32_t>(data.size()),
          static_cast<std::uint32_t>(body_.size())};
  put32(body_, 0x04034B50);
  put16(body_, version_needed);
  put16(body_, flags_for(name));
  put16(body_, 0);  // stored
  put16(body_, dos_time);
  put16(body_, dos_date);
  put32(body_, e.crc);
  put32(body_, e.size);  // compressed size
  put32(body_, e.size);  // uncompressed size
  put16(body_, static_cast<std::uint16_t>(name.size()));
  put16(body_, 0);  // extra field length
  body_.insert(body_.end(), name.begin(), name.end());
  body_.insert(body_.end(), data.begin(), data.end());
  entries_.push_back(std::move(e));
  return true;
}

std::vector<std::uint8_t> ZipWriter::finish() const {
  std::vector<std::uint8_t> out = body_;
  const std::uint32_t directory = static_cast<std::uint32_t>(out.size());
  for (const Entry& e : entries_) {
    put32(out, 0x02014B50);
    put16(out, version_needed);  // made by: MS-DOS, 1.0
    put16(out, version_needed);
    put16(out, flags_for(e.name));
    put16(out, 0);  // stored
    put16(out, dos_time);
    put16(out, dos_date);
    put32(out, e.crc);
    put32(out, e.size);
    put32(out, e.size);
    put16(out, static_cast<std::uint16_t>(e.name.size()));
    put16(out, 0);  // extra field length
    put16(out, 0);  // comment length
    put16(out, 0);  // disk number
    put16(out, 0);  // internal attributes
    put32(out, 0);  // external attributes
    put32(out, e.offset);
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  // Each directory record is 46 bytes plus its name, so two entries named "a" and "bc" give 95.
  const std::uint32_t directory_size = static_cast<std::uint32_t>(out.size()) - directory;
  put32(out, 0x06054B50);
  put16(out, 0);  // this disk
  put16(out, 0);  // disk of the directory
  put16(out, static_cast<std::uint16_t>(entries_.size()));
  put16(out, static_cast<std::uint16_t>(entries_.size()));
  put32(out, directory_size);
  put32(out, directory);
  put16(out, 0);  // comment length
  return out;
}

}  // namespace skintool
