#include "foundation/file.h"

#include <limits>

#include "foundation/paths.h"
#include "platform/file_system/file_system.h"

namespace os {

namespace fs = platform::fs;

struct FileImpl {
  int handle = fs::invalid_handle;
  // The file offset, kept for files opened for reading so that tell() and skip() need no
  // system call (readers ask for it on every block); -1 when the system must be asked.
  bool tracks_position = false;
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

// Positions and sizes are 32-bit; anything beyond reads as a failure.
std::int32_t narrow_position(std::int64_t v) {
  return (v < 0 || v > int32_max) ? 0 : static_cast<std::int32_t>(v);
}
}  // namespace

File::File(std::u16string_view path, FileMode mode) {
  FileImpl& impl = impl_.construct();
  impl.handle = fs::open_file(native_path(path), open_mode(mode));
  if (impl.handle == fs::invalid_handle) add_error(u"can't open file");
  else if (mode == Read) {
    impl.tracks_position = true;
    impl.position = 0;
  }
}

File::~File() {
  fs::close_file(impl_->handle);
  impl_->handle = fs::invalid_handle;
  impl_.destroy();
}

std::int32_t File::read(void* buffer, std::int32_t count) {
  if (count <= 0 || !is_ok()) return 0;
  std::int64_t n = fs::read_file(impl_->handle, buffer, static_cast<std::size_t>(count));
  if (impl_->position >= 0) impl_->position = n >= 0 ? impl_->position + n : -1;  // unknown after a failure
  return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int32_t File::write(const void* buffer, std::int32_t count) {
  if (count <= 0 || !is_ok()) return 0;
  std::int64_t n = fs::write_file(impl_->handle, buffer, static_cast<std::size_t>(count));
  return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int32_t File::skip(std::int32_t count) {
  if (count == 0 || !is_ok()) return 0;
  std::int64_t old_position =
      impl_->position >= 0 ? impl_->position : fs::seek_file(impl_->handle, 0, fs::Whence::current);
  if (old_position < 0) return 0;
  std::int64_t target = old_position + count;
  if (target < 0 || target > int32_max) return 0;
  std::int64_t new_position = fs::seek_file(impl_->handle, target, fs::Whence::begin);
  if (impl_->tracks_position) impl_->position = new_position;
  if (new_position < 0) return 0;
  return static_cast<std::int32_t>(new_position - old_position);
}

std::int32_t File::size() {
  if (!is_ok()) return 0;
  std::int64_t n = fs::file_size(impl_->handle);
  return n < 0 ? 0 : static_cast<std::int32_t>(n & 0x7FFFFFFF);
}

bool File::seek(std::int32_t position) {
  if (!is_ok() || position < 0) return false;
  const std::int64_t at = fs::seek_file(impl_->handle, position, fs::Whence::begin);
  if (impl_->tracks_position) impl_->position = at;
  return at >= 0;
}

std::int32_t File::tell() {
  if (!is_ok()) return 0;
  if (impl_->position >= 0) return narrow_position(impl_->position);
  return narrow_position(fs::seek_file(impl_->handle, 0, fs::Whence::current));
}

void File::flush() {
  if (is_ok()) fs::flush_file(impl_->handle);
}

}  // namespace os
