/*
 * Builds the archive in two stages: each add ends in append, which writes the entry's local
 * header, name, extra field, data and optional descriptor into body_ at once and keeps a record of
 * it in entries_. finish_string then copies body_ and adds one central header per record, followed
 * by the end record. Because it works on a copy, it can be called again after more entries are
 * added. directory_size_ tracks the central directory's future size, so append can refuse an entry
 * before writing anything when the finished archive would pass 32-bit offsets.
 */
#include "foundation/zip_writer.h"

#include <limits>

#include "foundation/text.h"
#include "platform/bytes/byte_order.h"
#include "platform/bytes/checksum.h"

namespace liba {

namespace {

using platform::append_le16;
using platform::append_le32;

constexpr std::uint32_t local_header_signature = 0x04034B50;
constexpr std::uint32_t central_header_signature = 0x02014B50;
constexpr std::uint32_t end_record_signature = 0x06054B50;
constexpr std::uint32_t descriptor_signature = 0x08074B50;
constexpr std::uint16_t version_stored = 10;    // 1.0: stored entries
constexpr std::uint16_t version_deflated = 20;  // 2.0: compressed entries, descriptors
constexpr std::uint16_t dos_time = 0;           // 00:00:00
constexpr std::uint16_t dos_date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::uint16_t flag_descriptor = 1 << 3;
constexpr std::uint16_t flag_utf8_name = 1 << 11;
constexpr std::uint64_t local_header_size = 30;
constexpr std::uint64_t descriptor_size = 16;
constexpr std::uint64_t central_header_size = 46;
constexpr std::uint64_t end_record_size = 22;

// Readers take a name without the flag as their own code page, so the flag is set only
// for names that are UTF-8 and not plain ASCII.
std::uint16_t name_flags(std::string_view name) {
  // The first byte with its high bit set decides for the whole name: a flag if the name is valid
  // UTF-8, none if it is not; a pure ASCII name never gets one.
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return is_valid_utf8(name) ? flag_utf8_name : 0;
  return 0;
}

}  // namespace

bool ZipWriter::add(std::string_view name, std::string_view data, const Layout& layout) {
  // Sizes beyond 32 bits cannot be recorded, so this check comes before the CRC is computed over
  // the data.
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::uint32_t crc = platform::crc32(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  // Stored data is written as is: method 0, and the compressed and original sizes are both the
  // data's length.
  return append(name, data, 0, static_cast<std::uint32_t>(data.size()), crc, layout);
}

bool ZipWriter::add(std::string_view name, const std::vector<std::uint8_t>& data, const Layout& layout) {
  // Views the bytes as chars without copying them and uses the string_view overload.
  return add(name, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), layout);
}

bool ZipWriter::add_compressed(std::string_view name, std::string_view compressed, std::uint16_t method,
                               std::uint32_t original_size, std::uint32_t crc, const Layout& layout) {
  // The caller's CRC and size are written into the headers unchecked; only append's limits apply.
  return append(name, compressed, method, original_size, crc, layout);
}

bool ZipWriter::append(std::string_view name, std::string_view data, std::uint16_t method,
                       std::uint32_t original_size, std::uint32_t crc, const Layout& layout) {
  constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
  // The end record counts entries in 16 bits and headers hold name and extra lengths in 16 bits,
  // so each stops at 65,535; with 65,535 entries present, the next is refused.
  if (entries_.size() >= 0xFFFF || name.size() > 0xFFFF || layout.extra.size() > 0xFFFF) return false;
  // Everything up to the end record must stay addressable with 32-bit offsets.
  const std::uint64_t directory = directory_size_ + central_header_size + name.size() + end_record_size;
  const std::uint64_t grown = local_header_size + name.size() + layout.extra.size() + data.size() +
                              (layout.data_descriptor ? descriptor_size : 0);
  // Example: an empty archive, a 5-byte name, no extra, 10 bytes of data and no descriptor give
  // grown 30 + 5 + 10 = 45 and directory 0 + 46 + 5 + 22 = 73, 118 bytes in all.
  if (body_.size() + grown + directory > limit) return false;

  Entry e;
  e.name = std::string(name);
  e.flags = static_cast<std::uint16_t>(name_flags(name) | (layout.data_descriptor ? flag_descriptor : 0));
  e.method = method;
  e.crc = crc;
  e.compressed_size = static_cast<std::uint32_t>(data.size());
  e.original_size = original_size;
  // Fits in 32 bits because the check above bounded body_ together with everything written after
  // it.
  e.offset = static_cast<std::uint32_t>(body_.size());

  // Version 1.0 is claimed only for a stored entry without a descriptor; finish_string makes the
  // same choice from method and flags, so both headers agree.
  const bool plain = method == 0 && !layout.data_descriptor;
  append_le32(body_, local_header_signature);
  append_le16(body_, plain ? version_stored : version_deflated);
  append_le16(body_, e.flags);
  append_le16(body_, e.method);
  append_le16(body_, dos_time);
  append_le16(body_, dos_date);
  // With a descriptor the local header carries zeros; the real values follow the data and are
  // repeated in the central header.
  append_le32(body_, layout.data_descriptor ? 0 : e.crc);
  append_le32(body_, layout.data_descriptor ? 0 : e.compressed_size);
  append_le32(body_, layout.data_descriptor ? 0 : e.original_size);
  append_le16(body_, static_cast<std::uint16_t>(name.size()));
  append_le16(body_, static_cast<std::uint16_t>(layout.extra.size()));
  // Name, extra field and data follow the header in the order its two lengths tell a reader.
  body_ += name;
  body_ += layout.extra;
  body_ += data;
  if (layout.data_descriptor) {
    append_le32(body_, descriptor_signature);
    append_le32(body_, e.crc);
    append_le32(body_, e.compressed_size);
    append_le32(body_, e.original_size);
  }
  entries_.push_back(std::move(e));
  // Kept in step with entries_, so the next limit check sees the directory as finish_string will
  // write it.
  directory_size_ += central_header_size + name.size();
  return true;
}

std::string ZipWriter::finish_string() const {
  std::string out = body_;
  // The directory begins where the copied body ends; the end record points here.
  const auto directory = static_cast<std::uint32_t>(out.size());
  for (const Entry& e : entries_) {
    const std::uint16_t version = e.method == 0 && !(e.flags & flag_descriptor) ? version_stored : version_deflated;
    append_le32(out, central_header_signature);
    append_le16(out, version);  // made by: MS-DOS attributes, this version
    append_le16(out, version);
    append_le16(out, e.flags);
    append_le16(out, e.method);
    append_le16(out, dos_time);
    append_le16(out, dos_date);
    append_le32(out, e.crc);
    append_le32(out, e.compressed_size);
    append_le32(out, e.original_size);
    append_le16(out, static_cast<std::uint16_t>(e.name.size()));
    append_le16(out, 0);  // extra field length
    append_le16(out, 0);  // comment length
    append_le16(out, 0);  // disk number
    append_le16(out, 0);  // internal attributes
    append_le32(out, 0);  // external attributes
    append_le32(out, e.offset);
    out += e.name;
  }
  // Equals directory_size_ for the same entries, since each header is 46 bytes plus its name.
  const auto directory_size = static_cast<std::uint32_t>(out.size() - directory);
  append_le32(out, end_record_signature);
  append_le16(out, 0);  // this disk
  append_le16(out, 0);  // disk of the directory
  // One disk, so the entries on this disk and in total are the same count; append keeps it within
  // 16 bits.
  append_le16(out, static_cast<std::uint16_t>(entries_.size()));
  append_le16(out, static_cast<std::uint16_t>(entries_.size()));
  append_le32(out, directory_size);
  append_le32(out, directory);
  append_le16(out, 0);  // comment length
  return out;
}

std::vector<std::uint8_t> ZipWriter::finish() const {
  // Both outputs come from the same string, so they hold identical bytes.
  const std::string bytes = finish_string();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace liba
