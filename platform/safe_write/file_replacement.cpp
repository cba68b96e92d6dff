#include "platform/safe_write/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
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

// A suffix no other replacement is likely to pick; O_EXCL settles the rest.
std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                       static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       (static_cast<std::uint64_t>(::getpid()) << 20) ^ counter.fetch_add(1);
  std::string suffix;
  for (int i = 0; i < 8; ++i, bits /= 62) suffix.push_back(letters[bits % 62]);
  return suffix;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path) {
  target_ = follow_links(path);
  if (target_.empty()) return;
  struct stat old;
  const bool replacing = ::stat(target_.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return;
  for (int attempt = 0; attempt < 100 && handle_ < 0; ++attempt) {
    temporary_ = target_ + ".tmp-" + unique_suffix();
    do handle_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    while (handle_ < 0 && errno == EINTR);
    if (handle_ < 0 && errno != EEXIST) break;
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
  ::close(handle_);
  handle_ = -1;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  sync_directory(folder_of(target_));
  return true;
}

void FileReplacement::abandon() {
  if (handle_ >= 0) {
    ::close(handle_);
    handle_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace platform::fs
