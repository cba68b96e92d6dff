#pragma once
// Helpers shared by the test suites.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A fresh folder under /tmp, removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // The same as the program names it (os::from_native_path): UTF-16, byte for byte.
  std::u16string wide(const std::string& name = "") const;

 private:
  std::string path_;
};

// Sets (or with nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Holds an exclusive lock on `path` (made when missing) for the lifetime of the object:
// tests in separate processes that share one file (the log beside the test program) take
// turns instead of writing and removing it under each other.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Little-endian pieces for building binary fixtures.
void put_u16(std::string& out, std::uint16_t v);
void put_u32(std::string& out, std::uint32_t v);
// The same as a string of their own, for building byte strings in one expression.
inline std::string u16(std::uint16_t v) {
  std::string s;
  put_u16(s, v);
  return s;
}
inline std::string u32(std::uint32_t v) {
  std::string s;
  put_u32(s, v);
  return s;
}

// The folder of test fixtures committed with the source.
std::string fixture(const std::string& relative);

}  // namespace test
