/*
 * Implements the shared test helpers: temporary folders, scoped environment variables, whole-file
 * reads and writes, little-endian byte builders, the fixture path and an inter-process file lock.
 * TempDir, ScopedEnv and FileLock undo their effect in their destructors, so each object's
 * lifetime sets how long a folder, a variable or a lock lasts.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/paths.h"
#include "platform/bytes/byte_order.h"

namespace test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tunewell-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX inside the given buffer, which is why the pattern
  // string's own storage is passed and then kept as the path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Adding owner permissions first lets remove_all enter folders a test made unreadable; the
  // error_code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::u16string TempDir::wide(const std::string& name) const {
  return os::from_native_path(name.empty() ? path_ : file(name));
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The previous value is saved before any change, so the destructor restores it, or unsets the
  // variable when it was absent.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

void put_u16(std::string& out, std::uint16_t v) { platform::append_le16(out, v); }

void put_u32(std::string& out, std::uint32_t v) { platform::append_le32(out, v); }

std::string fixture(const std::string& relative) { return std::string(TUNEWELL_SOURCE_DIR) + "/tests/fixtures/" + relative; }

FileLock::FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  if (fd_ < 0) throw std::runtime_error("cannot open the lock file " + path);
  // flock blocks until no other process holds the lock; a wait cut short by a signal (EINTR) is
  // retried instead of failing.
  while (::flock(fd_, LOCK_EX) != 0)
    if (errno != EINTR) throw std::runtime_error("cannot lock " + path);
}

// Closing the descriptor releases the lock for the next process.
FileLock::~FileLock() { ::close(fd_); }

}  // namespace test
