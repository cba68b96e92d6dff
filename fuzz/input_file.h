#pragma once
// Scratch files for fuzz targets whose readers open files by path: one per process, with
// a random name, removed when the fuzzer exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace fuzz {

// A fresh name in memory-backed /dev/shm where there is one (each input is written out),
// else in the temporary folder.
inline std::filesystem::path scratch_name(const std::string& suffix) {
  std::error_code ignored;
  const std::filesystem::path folder =
      std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : std::filesystem::temp_directory_path();
  return folder / ("tunewell-fuzz-" + std::to_string(std::random_device{}()) + suffix);
}

class InputFile {
 public:
  explicit InputFile(const std::string& suffix) : path_(scratch_name(suffix).string()) {}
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

// A folder for a target that writes several files, or points the program's settings at
// it; made at once, removed with everything in it when the fuzzer exits.
class ScratchFolder {
 public:
  ScratchFolder() : path_(scratch_name("")) {
    std::error_code ignored;
    std::filesystem::create_directories(path_, ignored);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The process's one scratch folder, made at first use.
inline const ScratchFolder& scratch() {
  static const ScratchFolder folder;
  return folder;
}

// A broken invariant is a finding: abort, so that libFuzzer keeps the input.
inline void check(bool condition) {
  if (!condition) std::abort();
}

// The same, saying which invariant broke.
inline void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// A file's bytes; empty when it cannot be read.
inline std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
