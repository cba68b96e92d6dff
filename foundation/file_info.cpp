/*
 * Fills a FileInfo from one status query of the path, converting the entry's nanosecond Unix
 * timestamps into UTC calendar fields.
 */
#include "foundation/file_info.h"

#include <chrono>

#include "foundation/paths.h"
#include "platform/file_system/file_system.h"

namespace os {

namespace {

// floor rounds toward the past, so a time before 1970 still lands on the right day: -1 ns gives
// 1969-12-31 23:59:59.999.
DateTime to_date_time(std::int64_t unix_ns) {
  using namespace std::chrono;
  const sys_time<nanoseconds> t{nanoseconds{unix_ns}};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> time{floor<milliseconds>(t - day)};
  DateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<std::int32_t>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<std::int32_t>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<std::int32_t>(time.hours().count());
  out.minute = static_cast<std::int32_t>(time.minutes().count());
  out.second = static_cast<std::int32_t>(time.seconds().count());
  out.millisecond = static_cast<std::int32_t>(time.subseconds().count());
  return out;
}

}  // namespace

FileInfo::FileInfo(std::u16string_view path) : path_(path) {
  // The root alone keeps its separator: without it nothing would be left to query.
  std::u16string query = path.size() == 1 ? std::u16string(path) : strip_trailing_separator(path);
  const platform::fs::Status status = platform::fs::stat_path(native_path(query));
  last_error_ = status.error;
  // For a missing path only last_error is set; the attributes stay missing, the size 0 and the
  // times all zero.
  if (!status.exists) return;
  attributes_ = status.is_directory ? directory_attribute : normal_attribute;
  size_ = status.size;
  status_changed_ = to_date_time(status.status_changed_ns);
  modified_ = to_date_time(status.modified_ns);
}

}  // namespace os
