#include "platform/instance_channel/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/system.h"

namespace platform {
namespace {

constexpr std::size_t max_message = 1 << 20;
constexpr int receipt_timeout_ms = 5000;
constexpr char receipt = 'K';

bool fill_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

// Reads or writes exactly n bytes within the deadline; false otherwise.
bool transfer(int fd, char* data, std::size_t n, bool reading, int timeout_ms) {
  std::size_t done = 0;
  while (done < n) {
    pollfd p{fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t k = reading ? ::recv(fd, data + done, n - done, 0)
                        : ::send(fd, data + done, n - done, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    done += static_cast<std::size_t>(k);
  }
  return true;
}

void put_u32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t get_u32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& name) {
  release();
  std::string dir = sys::runtime_dir();
  if (dir.empty()) return false;
  int fd = ::open((dir + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  int r;
  do r = ::flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

std::string InstanceChannel::socket_path(const std::string& name) {
  std::string dir = sys::runtime_dir();
  return dir.empty() ? std::string() : dir + "/" + name + ".sock";
}

bool InstanceChannel::send(const std::string& name, const std::string& bytes) {
  sockaddr_un addr;
  if (bytes.size() > max_message || !fill_address(socket_path(name), addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && peer_is_same_user(fd);
  if (ok) {
    std::string frame(4, '\0');
    put_u32(frame.data(), static_cast<std::uint32_t>(bytes.size()));
    frame += bytes;
    char answer = 0;
    ok = transfer(fd, frame.data(), frame.size(), false, receipt_timeout_ms) &&
         transfer(fd, &answer, 1, true, receipt_timeout_ms) && answer == receipt;
  }
  ::close(fd);
  return ok;
}

bool InstanceChannel::listen(const std::string& name, Receiver receiver) {
  stop();
  sockaddr_un addr;
  std::string path = socket_path(name);
  if (!fill_address(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ::unlink(path.c_str());  // a socket left behind by a copy that crashed
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
      ::pipe2(wake_fd_, O_CLOEXEC) != 0) {
    ::close(fd);
    return false;
  }
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    socket_device_ = st.st_dev;
    socket_inode_ = st.st_ino;
  }
  listen_fd_ = fd;
  path_ = path;
  receiver_ = std::move(receiver);
  thread_ = std::thread([this] { serve(); });
  return true;
}

void InstanceChannel::serve() {
  for (;;) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_[0], POLLIN, 0}};
    int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || p[1].revents) return;
    int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    char header[4];
    if (peer_is_same_user(client) && transfer(client, header, 4, true, receipt_timeout_ms)) {
      std::uint32_t size = get_u32(header);
      std::string bytes(size <= max_message ? size : 0, '\0');
      if (size <= max_message && transfer(client, bytes.data(), bytes.size(), true, receipt_timeout_ms)) {
        receiver_(std::move(bytes));
        char answer = receipt;
        transfer(client, &answer, 1, false, receipt_timeout_ms);
      }
    }
    ::close(client);
  }
}

void InstanceChannel::stop() {
  if (listen_fd_ < 0) return;
  char c = 0;
  [[maybe_unused]] ssize_t w = ::write(wake_fd_[1], &c, 1);
  if (thread_.joinable()) thread_.join();
  ::close(listen_fd_);
  ::close(wake_fd_[0]);
  ::close(wake_fd_[1]);
  // Once we stop answering, a new copy may take the name and bind its own socket there;
  // remove the path only while it is still ours.
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == socket_device_ && st.st_ino == socket_inode_)
    ::unlink(path_.c_str());
  listen_fd_ = -1;
  wake_fd_[0] = wake_fd_[1] = -1;
}

InstanceChannel::~InstanceChannel() { stop(); }

}  // namespace platform
