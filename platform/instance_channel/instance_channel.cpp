#include "platform/instance_channel/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/instance_channel/handover_frame.h"
#include "platform/system/system.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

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

// Milliseconds left until the deadline, rounded up so a wait never ends just before it;
// 0 once it has passed.
int ms_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Reads or writes exactly n bytes of a non-blocking socket before the deadline; false
// otherwise.
bool transfer(int fd, char* data, std::size_t n, bool reading, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t k = reading ? ::recv(fd, data + done, n - done, 0) : ::send(fd, data + done, n - done, MSG_NOSIGNAL);
    if (k > 0) {
      done += static_cast<std::size_t>(k);
      continue;
    }
    if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    const int wait_ms = ms_until(deadline);
    if (wait_ms == 0) return false;
    pollfd p{fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
    if (::poll(&p, 1, wait_ms) < 0 && errno != EINTR) return false;
  }
  return true;
}

// One connection being served: its frame so far, and the moment it is dropped
// unanswered.
struct Client {
  int fd;
  Clock::time_point deadline;
  HandoverFrame frame;
};

enum class Progress { more, complete, failed };

// Takes what the client has sent so far, never more than its frame.
Progress read_available(Client& client) {
  char buffer[64 * 1024];
  for (;;) {
    std::size_t missing = client.frame.missing();
    if (missing == SIZE_MAX) return Progress::failed;
    if (missing == 0) return Progress::complete;
    ssize_t k = ::recv(client.fd, buffer, std::min(missing, sizeof buffer), 0);
    if (k > 0) {
      client.frame.take(std::string_view(buffer, static_cast<std::size_t>(k)));
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::more;
    return Progress::failed;  // closed early, or an error
  }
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

InstanceChannel::Delivery InstanceChannel::send(const std::string& name, const std::string& bytes) {
  sockaddr_un addr;
  if (!fill_address(socket_path(name), addr)) return Delivery::nobody_listens;  // no channel at all
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Delivery::nobody_listens;  // listen cannot make one either
  int r;
  do r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int error = errno;
    ::close(fd);
    // Only a missing socket, or one nobody accepts on, is known to be dead. Anything
    // else (a full backlog, say) may be a live copy.
    return error == ENOENT || error == ECONNREFUSED ? Delivery::nobody_listens : Delivery::no_receipt;
  }
  // A line too long to hand over still meets a live copy, whose socket must stay.
  bool ok = false;
  if (bytes.size() <= HandoverFrame::max_message && peer_is_same_user(fd)) {
    const Clock::time_point deadline = Clock::now() + receipt_deadline;
    std::string frame = HandoverFrame::of(bytes);
    char answer = 0;
    ok = transfer(fd, frame.data(), frame.size(), false, deadline) && transfer(fd, &answer, 1, true, deadline) &&
         answer == receipt;
  }
  ::close(fd);
  return ok ? Delivery::delivered : Delivery::no_receipt;
}

bool InstanceChannel::listen(const std::string& name, Receiver receiver) {
  stop();
  sockaddr_un addr;
  std::string path = socket_path(name);
  if (!fill_address(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (::pipe2(wake_fd_, O_CLOEXEC) != 0) {
    ::close(fd);
    wake_fd_[0] = wake_fd_[1] = -1;
    return false;
  }
  ::unlink(path.c_str());  // a socket left behind by a copy that crashed
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, static_cast<int>(max_clients)) != 0) {
    ::close(fd);
    ::close(wake_fd_[0]);
    ::close(wake_fd_[1]);
    wake_fd_[0] = wake_fd_[1] = -1;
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

// The listener thread: every connection is read as its bytes come, side by side with the
// others, and dropped at its deadline; only a frame complete in time reaches the receiver
// and gets its receipt.
void InstanceChannel::serve() {
  std::vector<Client> clients;
  auto drop = [&](std::size_t i) {
    ::close(clients[i].fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (;;) {
    const Clock::time_point now = Clock::now();
    for (std::size_t i = clients.size(); i-- > 0;)
      if (clients[i].deadline <= now) drop(i);
    int timeout_ms = -1;
    for (const Client& c : clients) {
      const int left = std::max(1, ms_until(c.deadline));
      timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
    }

    std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}, {wake_fd_[0], POLLIN, 0}};
    for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
    int r = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents) break;

    // Clients first, by their index in fds: accepting below appends to the list.
    for (std::size_t i = clients.size(); i-- > 0;) {
      if (!fds[2 + i].revents) continue;
      const Progress progress = read_available(clients[i]);
      if (progress == Progress::more) continue;
      if (progress == Progress::complete && Clock::now() < clients[i].deadline) {
        receiver_(clients[i].frame.message());
        [[maybe_unused]] ssize_t w = ::send(clients[i].fd, &receipt, 1, MSG_NOSIGNAL);
      }
      drop(i);
    }
    if (fds[0].revents) {
      for (;;) {
        int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          break;  // EAGAIN: none left; anything else: try again at the next poll
        }
        if (!peer_is_same_user(client) || clients.size() >= max_clients) {
          ::close(client);
          continue;
        }
        clients.push_back(Client{client, Clock::now() + connection_deadline, {}});
      }
    }
  }
  for (const Client& c : clients) ::close(c.fd);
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
