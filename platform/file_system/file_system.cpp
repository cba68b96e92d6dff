/*
 * Wraps POSIX calls behind integer descriptors. open_file checks the path's type both before and
 * after opening, and read and write loop over short transfers and EINTR. stat_path and
 * DirectoryReader turn stat and readdir results into the header's types, and the remaining calls
 * each map to one system call whose success becomes a bool.
 */
#include "platform/file_system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

int open_file(const std::string& path, OpenMode mode) {
  // Something that exists and is not a regular file is refused before it is opened: an
  // open may act on a device, and truncating is for files.
  struct stat st;
  // A failed stat, such as for a name that does not exist yet, is no refusal: the creating modes
  // must still reach open.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return invalid_handle;
  // O_NONBLOCK: should a FIFO take the file's place after the check, its open must not
  // wait for a writer or a reader; the check after the open then refuses it.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case OpenMode::read: flags |= O_RDONLY; break;
    case OpenMode::write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::append: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::read_write: flags |= O_RDWR | O_CREAT; break;
    case OpenMode::create_new: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  int fd;
  // The 0644 mode applies only when O_CREAT makes the file, and the umask then narrows it.
  do fd = ::open(path.c_str(), flags, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return invalid_handle;
  // A folder opens on Linux but reads fail; a FIFO or a device is no file either.
  // Reads and writes of the regular file that remains block as usual.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return invalid_handle;
  }
  // Append mode has no O_APPEND, so the position is set to the end once here; later writes go
  // wherever the handle's position is.
  if (mode == OpenMode::append && ::lseek(fd, 0, SEEK_END) < 0) {
    ::close(fd);
    return invalid_handle;
  }
  return fd;
}

void close_file(int handle) {
  if (handle >= 0) ::close(handle);
}

std::int64_t read_file(int handle, void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(handle, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A failure after some bytes returns the partial count, so -1 means that nothing at all was
      // read.
      return done ? static_cast<std::int64_t>(done) : -1;
    }
    // At end of file the loop stops early, and the result is then less than count.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t write_file(int handle, const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // As for reads, -1 comes back only when no byte was written.
      return done ? static_cast<std::int64_t>(done) : -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t seek_file(int handle, std::int64_t offset, Whence whence) {
  // Any value other than begin or current is taken as end.
  int w = whence == Whence::begin ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(handle, static_cast<off_t>(offset), w);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t file_size(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool flush_file(int handle) { return ::fsync(handle) == 0; }

Status stat_path(const std::string& path) {
  Status s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    s.error = errno;
    return s;
  }
  s.exists = true;
  s.is_directory = S_ISDIR(st.st_mode);
  s.size = static_cast<std::uint64_t>(st.st_size);
  // Seconds are scaled to nanoseconds and the remainder is added: 2 s and 5 ns give 2000000005.
  s.status_changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  return s;
}

DirectoryReader::DirectoryReader(const std::string& path) {
  // An empty path means the current folder; a failed open leaves dir_ null, and identity and next
  // then return false.
  dir_ = ::opendir(path.empty() ? "." : path.c_str());
}

DirectoryReader::~DirectoryReader() {
  if (dir_) ::closedir(static_cast<DIR*>(dir_));
}

bool DirectoryReader::identity(FileId& id) const {
  struct stat st;
  if (!dir_ || ::fstat(::dirfd(static_cast<DIR*>(dir_)), &st) != 0) return false;
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

bool DirectoryReader::next(std::string& name, EntryKind& kind) {
  if (!dir_) return false;
  DIR* dir = static_cast<DIR*>(dir_);
  struct dirent* e = ::readdir(dir);
  if (!e) return false;
  name = e->d_name;
  switch (e->d_type) {
    case DT_DIR: kind = EntryKind::directory; break;
    case DT_REG: kind = EntryKind::file; break;
    case DT_LNK:
    case DT_UNKNOWN: {
      // Links, and file systems that do not say: ask, following the link.
      struct stat st;
      // Flags 0 makes fstatat follow the link, so a link to a folder counts as a directory, while
      // a dangling link fails the stat and becomes other.
      if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) kind = EntryKind::other;
      else if (S_ISDIR(st.st_mode)) kind = EntryKind::directory;
      else kind = S_ISREG(st.st_mode) ? EntryKind::file : EntryKind::other;
      break;
    }
    default: kind = EntryKind::other; break;
  }
  return true;
}

bool make_directories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // The search starts at pos + 1, so a leading '/' stays with the first component: for "/a/b"
    // partial is "/a", then "/a/b" once find returns npos and substr takes the whole path.
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    // EEXIST is accepted even when the existing entry is no folder; the final stat catches that
    // case.
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool sync_directory(const std::string& path) {
  // O_DIRECTORY makes the open fail on anything that is not a folder.
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace platform::fs
