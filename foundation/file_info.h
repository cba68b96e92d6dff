#pragma once
// A one-shot query of a single path: does it exist, is it a folder, its size and times.
// Links are followed.
//
// Threads: a value object; any thread may make one.
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// A calendar date and time in UTC.
struct DateTime {
  std::int32_t year = 0;
  std::int32_t month = 0;  // 1 to 12
  std::int32_t day = 0;    // 1 to 31
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;

  bool operator==(const DateTime&) const = default;
};

class FileInfo {
 public:
  static constexpr std::int32_t directory_attribute = 0x10;
  static constexpr std::int32_t normal_attribute = 0x80;
  static constexpr std::int32_t missing = -1;

  // Queries the path at once: one trailing separator is ignored and macros are expanded.
  explicit FileInfo(std::u16string_view path);

  bool exists() const { return attributes_ != missing; }
  bool is_directory() const { return exists() && (attributes_ & directory_attribute) != 0; }
  // The path as passed in.
  const std::u16string& path() const { return path_; }
  // directory_attribute for a folder, normal_attribute for anything else; missing (-1)
  // when the path does not exist.
  std::int32_t attributes() const { return attributes_; }
  // The system's error code of the query (errno), 0 when it succeeded.
  std::int32_t last_error() const { return last_error_; }
  // The size in bytes, all 64 bits of it; 0 when the path does not exist.
  std::uint64_t size() const { return size_; }
  // The last change of the entry's status: its content, name, links or rights. Linux
  // keeps no creation time on every file system, so none is offered.
  const DateTime& status_changed() const { return status_changed_; }
  const DateTime& modified() const { return modified_; }

 private:
  std::u16string path_;
  std::int32_t attributes_ = missing;
  std::int32_t last_error_ = 0;
  std::uint64_t size_ = 0;
  DateTime status_changed_;
  DateTime modified_;
};

}  // namespace os
