#pragma once
// File system calls at the operating-system boundary. Paths are native: the bytes of the
// name as the system keeps them, with '/' separators (see os::native_path).
//
// Threads: every call may be made from any thread; a DirectoryReader is used by one
// thread at a time.
#include <cstdint>
#include <string>

namespace platform::fs {

enum class OpenMode { read, write, append, read_write, create_new };

constexpr int invalid_handle = -1;

// Read: existing files only. Write: created or truncated. Append: opened or created,
// positioned at the end. ReadWrite: opened or created. CreateNew: made for writing only
// when nothing, not even a dangling symbolic link, has the name. Only a regular file (or a link to
// one) opens; a FIFO, a device or a folder fails at once, without waiting for the other
// end and without being truncated. Returns invalid_handle on failure.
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

// What names one file or folder on this system, however it is reached.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

struct Status {
  bool exists = false;
  bool is_directory = false;
  std::uint64_t size = 0;
  // The last change of the entry's status (its data, name, links or rights); Linux keeps
  // no creation time on every file system, so none is offered.
  std::int64_t status_changed_ns = 0;
  std::int64_t modified_ns = 0;  // since the Unix epoch
  std::uint64_t device = 0;      // device and inode identify a folder in a walk
  std::uint64_t inode = 0;
  int error = 0;                 // errno of the query, 0 on success
};
// Follows symbolic links.
Status stat_path(const std::string& path);

// What a folder entry is, links followed: a link to nothing, a FIFO, a socket or a device
// is `other`.
enum class EntryKind { file, directory, other };

// Lists one folder, opened at construction ("" is the current folder). Entries come in
// the order the system gives them, "." and ".." included when the system reports them.
class DirectoryReader {
 public:
  explicit DirectoryReader(const std::string& path);
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // False when the folder could not be opened; it then lists nothing.
  bool is_open() const { return dir_ != nullptr; }
  // The folder being listed (the target, when the path was a link); false when it is not
  // open. Costs one system call.
  bool identity(FileId& id) const;
  // The next entry's name and kind. False at the end.
  bool next(std::string& name, EntryKind& kind);

 private:
  void* dir_ = nullptr;
};

bool make_directories(const std::string& path, unsigned mode = 0755);
// Atomically replaces `to` on the same file system.
bool rename_file(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);
// Forces the folder's entries (a rename) to storage.
bool sync_directory(const std::string& path);

}  // namespace platform::fs
