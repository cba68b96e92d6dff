#pragma once
// Writes a ZIP archive in memory, the counterpart of ZipFile: local headers with their
// data, then the central directory and its end record, as archivers write them. The same
// entries always give the same bytes: fixed time stamps (1980-01-01 00:00), entries in
// the order added, no comments.
//
// Entries are stored (uncompressed) unless the caller hands over data it compressed
// itself; the writer never compresses. The layout options exist because archives made
// by other tools carry them (extra fields, streamed entries with a data descriptor), and
// the readers must be shown such archives.
//
// Threads: one object is used by one thread at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace liba {

// How one entry is laid out beyond its name and data.
struct ZipEntryLayout {
  std::string extra;             // the local header's extra field
  bool data_descriptor = false;  // flag bit 3: the local header's CRC and sizes are 0, and
                                 // a descriptor after the data carries them
};

class ZipWriter {
 public:
  using Layout = ZipEntryLayout;

  // Adds a stored entry. False (and nothing added) when the archive would exceed the
  // limits of a plain ZIP: 65,535 entries, 4 GiB, names and extra fields of 65,535 bytes.
  bool add(std::string_view name, std::string_view data, const Layout& layout = {});
  bool add(std::string_view name, const std::vector<std::uint8_t>& data, const Layout& layout = {});
  // Adds an entry whose data the caller compressed with `method` (8 = deflate);
  // `original_size` and `crc` describe the data before compression.
  bool add_compressed(std::string_view name, std::string_view compressed, std::uint16_t method,
                      std::uint32_t original_size, std::uint32_t crc, const Layout& layout = {});

  // Offset of the i-th entry's local header, for callers that damage an archive on
  // purpose; entry i must exist.
  std::uint32_t header_offset(std::size_t i) const { return entries_.at(i).offset; }

  // The whole archive. The writer stays usable: more entries may follow.
  std::vector<std::uint8_t> finish() const;
  std::string finish_string() const;

 private:
  struct Entry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t original_size = 0;
    std::uint32_t offset = 0;
  };
  bool append(std::string_view name, std::string_view data, std::uint16_t method, std::uint32_t original_size,
              std::uint32_t crc, const Layout& layout);

  std::string body_;
  std::vector<Entry> entries_;
  std::uint64_t directory_size_ = 0;  // of the central headers written so far
};

}  // namespace liba
