#include "platform/safe_write/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system/file_system.h"

namespace platform::fs {

int open_own_file_for_rewrite(const std::string& path, int* error) {
  auto fail = [&](int code, int fd) {
    if (fd >= 0) ::close(fd);
    if (error) *error = code;
    return invalid_handle;
  };
  // Without O_TRUNC: a file that turns out not to be ours must keep its content. Without
  // blocking: a FIFO planted under the name must not hold the caller.
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno, -1);
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(errno, fd);
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) return fail(EPERM, fd);
  if (::ftruncate(fd, 0) != 0) return fail(errno, fd);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno, fd);
  if (error) *error = 0;
  return fd;
}

}  // namespace platform::fs
