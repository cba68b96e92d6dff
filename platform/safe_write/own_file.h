#pragma once
// Opening a file for writing where others may have put something under its name (a
// program folder open to other users, say).
#include <string>

namespace platform::fs {

// Opens the file at the native path for writing from its start: created when missing
// (mode 0644 less the umask), else emptied, but only when it is a regular file of this
// user with no other name (hard link). A symbolic link at the name is never followed, and
// nothing is emptied before those checks. The handle works with the file_system calls;
// invalid_handle on failure, with the system's error number in *error when given.
int open_own_file_for_rewrite(const std::string& path, int* error = nullptr);

}  // namespace platform::fs
