#include "platform/safe_write/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <string_view>
#include <vector>

#include "platform/file_system/file_system.h"

namespace platform::fs {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int max_links = 40;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with the links at its last component followed (links among the folders are
// left to the system); empty when they go round in a circle or too deep.
std::string follow_links(std::string path) {
  for (int i = 0; i <= max_links; ++i) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};  // changed meanwhile
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : folder_of(path) + "/" + link;
  }
  return {};
}

constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t suffix_length = 8;
constexpr std::string_view temporary_infix = ".tmp-";

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A suffix no other replacement is likely to pick; O_EXCL settles the rest.
std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                       static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       (static_cast<std::uint64_t>(::getpid()) << 20) ^ counter.fetch_add(1);
  std::string suffix;
  for (std::size_t i = 0; i < suffix_length; ++i, bits /= 62) suffix.push_back(letters[bits % 62]);
  return suffix;
}

// Whether `name` has the form of a temporary file of a replacement of `target_name`.
bool is_temporary_name(const std::string& name, const std::string& target_name) {
  const std::size_t prefix = target_name.size() + temporary_infix.size();
  if (name.size() != prefix + suffix_length || name.compare(0, target_name.size(), target_name) != 0 ||
      name.compare(target_name.size(), temporary_infix.size(), temporary_infix) != 0)
    return false;
  return name.find_first_not_of(letters, prefix) == std::string::npos;
}

// Whether the handle and the name still lead to the same file.
bool still_named(int handle, const std::string& path) {
  struct stat by_handle, by_name;
  return ::fstat(handle, &by_handle) == 0 && ::lstat(path.c_str(), &by_name) == 0 &&
         by_handle.st_dev == by_name.st_dev && by_handle.st_ino == by_name.st_ino;
}

// Removes the temporary files that earlier replacements of the target left behind when
// their process died before the rename (killed, power lost). A live replacement holds a
// lock on its temporary file from its making to its rename, and the system drops the lock
// with the process, so a file whose lock can be taken is abandoned. Only regular files of
// this user with one name are removed: nothing planted in the folder under such a name.
void remove_abandoned_temporaries(const std::string& target) {
  const std::string folder = folder_of(target);
  const std::string target_name = name_of(target);
  std::vector<std::string> abandoned;
  {
    DirectoryReader reader(folder);
    std::string name;
    EntryKind kind;
    while (reader.next(name, kind))
      if (kind == EntryKind::file && is_temporary_name(name, target_name)) abandoned.push_back(name);
  }
  for (const std::string& name : abandoned) {
    const std::string path = folder + "/" + name;
    const int handle = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) continue;
    struct stat st;
    if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
        ::flock(handle, LOCK_EX | LOCK_NB) == 0 && still_named(handle, path))
      ::unlink(path.c_str());
    ::close(handle);  // drops the lock
  }
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path) {
  target_ = follow_links(path);
  if (target_.empty()) return;
  struct stat old;
  const bool replacing = ::stat(target_.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return;
  remove_abandoned_temporaries(target_);
  for (int attempt = 0; attempt < 100 && handle_ < 0; ++attempt) {
    temporary_ = target_ + std::string(temporary_infix) + unique_suffix();
    do handle_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    while (handle_ < 0 && errno == EINTR);
    if (handle_ < 0 && errno != EEXIST) break;
    if (handle_ < 0) continue;
    // Another replacement's clean-up may have found the file before it was locked and
    // taken it away: then it is not ours to fill, and another name is tried. A file
    // system without locks leaves the file unlocked; it is used all the same.
    const bool taken = ::flock(handle_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (taken || !still_named(handle_, temporary_)) {
      ::close(handle_);
      handle_ = -1;
    }
  }
  if (handle_ < 0) {
    temporary_.clear();
    return;
  }
  if (replacing) {
    // The owner first: a change of owner may clear the set-id bits the mode then restores.
    // Only a privileged process may give a file away; anyone else keeps its own.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
      [[maybe_unused]] int ignored = ::fchown(handle_, old.st_uid, old.st_gid);
    if (::fchmod(handle_, old.st_mode & 07777) != 0) failed_ = true;
  }
}

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::write(const void* data, std::size_t size) {
  if (handle_ < 0 || failed_) return false;
  if (write_file(handle_, data, size) != static_cast<std::int64_t>(size)) failed_ = true;
  return !failed_;
}

bool FileReplacement::flush() {
  if (handle_ < 0 || failed_) return false;
  if (!flushed_ && !flush_file(handle_)) failed_ = true;
  flushed_ = !failed_;
  return flushed_;
}

bool FileReplacement::commit() {
  if (!flush()) {
    abandon();
    return false;
  }
  // Renamed while still open, so the lock keeps other replacements' clean-up away from
  // the file until it has its final name.
  const bool renamed = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!renamed) ::unlink(temporary_.c_str());
  ::close(handle_);
  handle_ = -1;
  temporary_.clear();
  if (!renamed) return false;
  sync_directory(folder_of(target_));
  return true;
}

void FileReplacement::abandon() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  if (handle_ >= 0) {
    ::close(handle_);
    handle_ = -1;
  }
}

}  // namespace platform::fs
