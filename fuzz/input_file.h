#pragma once
// The scratch file a fuzz target writes each input to, for readers that open files by
// path: one per process, with a random name in /dev/shm (or the temporary folder), removed
// when the fuzzer exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fuzz {

class InputFile {
 public:
  explicit InputFile(const std::string& suffix) {
    std::error_code ignored;
    const std::filesystem::path folder =
        std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : std::filesystem::temp_directory_path();
    path_ = (folder / ("tunewell-fuzz-" + std::to_string(std::random_device{}()) + suffix)).string();
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }

  // Replaces the file's contents with the input; false when it cannot be written.
  bool write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
  }

 private:
  std::string path_;
};

// A broken invariant is a finding: abort, so that libFuzzer keeps the input.
inline void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzz
