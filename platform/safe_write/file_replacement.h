#pragma once
// Replacing a file's whole content so that a crash at any moment leaves either the old
// content or the new one: the new text goes to a temporary file beside the file, reaches
// storage, and is then renamed over it.
//
// What the user keeps under the name is respected: a symbolic link at the name is followed
// (the file it leads to is replaced, the link stays), the replaced file's permissions are
// kept (and its owner, where the system allows), and the temporary file is a new file of
// this replacement's own, made exclusively under a unique name, so nothing that lies in
// the folder already (another save's file, a link someone planted) is written or removed
// -- except the temporary files of replacements of the same file whose process died before
// the rename: each replacement holds a lock on its temporary file until the rename, and a
// later replacement removes the ones of its own name pattern whose lock is free, so the
// leftovers of saves cut short by a kill or a power loss do not pile up.
//
// Threads: one object belongs to one thread; separate objects may run side by side.
#include <cstddef>
#include <string>

namespace platform::fs {

class FileReplacement {
 public:
  // Prepares the replacement of the file at the native path. is_open() tells whether it
  // can go ahead: false when the links at the name go round in a circle or too deep,
  // when something other than a regular file lies at the target, or when no temporary
  // file can be made in the target's folder.
  explicit FileReplacement(const std::string& path);
  // A replacement not committed is abandoned: its temporary file goes, the file stays.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool is_open() const { return handle_ >= 0; }
  // Appends to the new content; false when not everything was written.
  bool write(const void* data, std::size_t size);
  // Puts the new content on storage (once; commit does it when it has not been done).
  bool flush();
  // Renames the temporary file over the target and puts the folder's change on storage.
  // False, with the old file untouched and the temporary file removed, when anything
  // failed before or during the rename. A failed folder sync after it does not count:
  // the new content is in place either way.
  bool commit();

  // The file that gets the content (the name with its links followed).
  const std::string& target() const { return target_; }
  const std::string& temporary_path() const { return temporary_; }

 private:
  void abandon();

  std::string target_;
  std::string temporary_;
  int handle_ = -1;
  bool failed_ = false;
  bool flushed_ = false;
};

}  // namespace platform::fs
