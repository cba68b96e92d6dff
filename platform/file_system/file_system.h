#pragma once
// File system calls at the operating-system boundary. Paths are native: UTF-8 bytes with
// '/' separators (callers convert; see os::native_path).
#include <cstdint>
#include <string>

namespace platform::fs {

enum class OpenMode { read, write, append, read_write };

constexpr int invalid_handle = -1;

// Read: existing files only. Write: created or truncated. Append: opened or created,
// positioned at the end. ReadWrite: opened or created. Returns invalid_handle on failure.
int open_file(const std::string& path, OpenMode mode);
void close_file(int handle);
// The count moved, or -1 on failure. Interrupted calls are retried.
std::int64_t read_file(int handle, void* buffer, std::size_t count);
std::int64_t write_file(int handle, const void* buffer, std::size_t count);
enum class Whence { begin, current, end };
// The new absolute position, or -1 on failure.
std::int64_t seek_file(int handle, std::int64_t offset, Whence whence);
std::int64_t file_size(int handle);  // -1 on failure
bool flush_file(int handle);

struct Status {
  bool exists = false;
  bool is_directory = false;
  std::uint64_t size = 0;
  std::int64_t created_ns = 0;   // status change time; Linux keeps no birth time everywhere
  std::int64_t modified_ns = 0;  // since the Unix epoch
  std::uint64_t device = 0;      // device and inode identify a folder in a walk
  std::uint64_t inode = 0;
  int error = 0;                 // errno of the query, 0 on success
};
// Follows symbolic links.
Status stat_path(const std::string& path);

// Lists one folder. Entries come in the order the system gives them, "." and ".."
// included when the system reports them.
class DirectoryReader {
 public:
  explicit DirectoryReader(const std::string& path);
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // The next entry's name; is_directory follows symbolic links. False at the end.
  bool next(std::string& name, bool& is_directory);

 private:
  void* dir_ = nullptr;
  std::string path_;
};

bool make_directories(const std::string& path, unsigned mode = 0755);
// Atomically replaces `to` on the same file system.
bool rename_file(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);
// Forces the folder's entries (a rename) to storage.
bool sync_directory(const std::string& path);

}  // namespace platform::fs
