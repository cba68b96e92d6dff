#pragma once
// Writes a ZIP archive of stored (uncompressed) entries, laid out so that the same entries
// always give the same bytes: fixed time stamps (1980-01-01 00:00), no extra fields, no
// comments, entries in the order added, a central directory that other tools accept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skintool {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

class ZipWriter {
 public:
  // False (and nothing added) when the archive would exceed the limits of a plain ZIP
  // (65,535 entries, 4 GiB, names of 65,535 bytes).
  bool add(std::string_view name, const std::vector<std::uint8_t>& data);
  // The whole archive: local headers with their data, the central directory, its end.
  std::vector<std::uint8_t> finish() const;

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };
  std::vector<std::uint8_t> body_;
  std::vector<Entry> entries_;
};

}  // namespace skintool
