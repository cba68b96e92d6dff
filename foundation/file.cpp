#include "foundation/file.h"

#include <algorithm>
#include <limits>

#include "foundation/paths.h"
#include "platform/file_system/file_system.h"

namespace os {

namespace fs = platform::fs;

struct FileImpl {
  int handle = fs::invalid_handle;
  // The file offset as this object last moved it, so that tell, skip and the reach of a
  // read need no system call (readers ask on every block); -1 when unknown (after a
  // failed call, or before the first question after an Append open), and then the system
  // is asked again.
  std::int64_t position = -1;
};

namespace {
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

fs::OpenMode open_mode(FileMode mode) {
  switch (mode) {
    case Write: return fs::OpenMode::write;
    case Append: return fs::OpenMode::append;
    case ReadWrite: return fs::OpenMode::read_write;
    default: return fs::OpenMode::read;
  }
}

// The offset, asked of the system when it is not known; -1 on failure.
std::int64_t current_position(FileImpl& impl) {
  if (impl.position < 0) impl.position = fs::seek_file(impl.handle, 0, fs::Whence::current);
  return impl.position;
}

// How much of count fits before the last position a 32-bit value can say.
std::int32_t within_reach(std::int64_t position, std::int32_t count) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(count, int32_max - position));
}
}  // namespace

File::File(std::u16string_view path, FileMode mode) {
  FileImpl& impl = impl_.construct();
  impl.handle = fs::open_file(native_path(path), open_mode(mode));
  if (impl.handle != fs::invalid_handle) {
    if (mode != Append) impl.position = 0;
    const std::int64_t at = current_position(impl);
    if (at >= 0 && at <= int32_max) return;
    fs::close_file(impl.handle);
    impl.handle = fs::invalid_handle;
  }
  add_error(u"can't open file");
}

File::~File() {
  fs::close_file(impl_->handle);
  impl_->handle = fs::invalid_handle;
  impl_.destroy();
}

std::int32_t File::read(void* buffer, std::int32_t count) {
  if (count <= 0 || !is_ok()) return 0;
  const std::int64_t at = current_position(impl_.get());
  if (at < 0) return 0;
  count = within_reach(at, count);
  if (count <= 0) return 0;
  const std::int64_t n = fs::read_file(impl_->handle, buffer, static_cast<std::size_t>(count));
  impl_->position = n >= 0 ? at + n : -1;
  return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int32_t File::write(const void* buffer, std::int32_t count) {
  if (count <= 0 || !is_ok()) return 0;
  const std::int64_t at = current_position(impl_.get());
  if (at < 0) return 0;
  count = within_reach(at, count);
  if (count <= 0) return 0;
  const std::int64_t n = fs::write_file(impl_->handle, buffer, static_cast<std::size_t>(count));
  impl_->position = n >= 0 ? at + n : -1;
  return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int32_t File::skip(std::int32_t count) {
  if (count == 0 || !is_ok()) return 0;
  const std::int64_t old_position = current_position(impl_.get());
  if (old_position < 0) return 0;
  const std::int64_t target = old_position + count;
  if (target < 0 || target > int32_max) return 0;
  const std::int64_t new_position = fs::seek_file(impl_->handle, target, fs::Whence::begin);
  impl_->position = new_position;
  if (new_position < 0) return 0;
  return static_cast<std::int32_t>(new_position - old_position);
}

std::int32_t File::size() {
  if (!is_ok()) return 0;
  const std::int64_t n = fs::file_size(impl_->handle);
  return n < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(n, int32_max));
}

bool File::seek(std::int32_t position) {
  if (!is_ok() || position < 0) return false;
  const std::int64_t at = fs::seek_file(impl_->handle, position, fs::Whence::begin);
  impl_->position = at;
  return at >= 0;
}

std::int32_t File::tell() {
  if (!is_ok()) return 0;
  const std::int64_t at = current_position(impl_.get());
  return (at < 0 || at > int32_max) ? 0 : static_cast<std::int32_t>(at);
}

void File::flush() {
  if (is_ok()) fs::flush_file(impl_->handle);
}

}  // namespace os
