#include "platform/instance_channel/instance_channel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using platform::InstanceChannel;

namespace {

// A runtime folder of our own (mode 0700, as the channel demands), named by
// XDG_RUNTIME_DIR while the object lives.
struct PrivateRuntimeDir {
  PrivateRuntimeDir() { ::chmod(dir.path().c_str(), 0700); }
  test::TempDir dir;
  test::ScopedEnv env{"XDG_RUNTIME_DIR", dir.path()};
};

struct Inbox {
  InstanceChannel::Receiver receiver() {
    return [this](std::string bytes) {
      std::lock_guard lock(mutex);
      got.push_back(std::move(bytes));
    };
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return got;
  }
  std::mutex mutex;
  std::vector<std::string> got;
};

sockaddr_un address_of(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// What a copy that crashed leaves behind: a socket file nobody listens on.
void leave_stale_socket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = address_of(path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

int wait_for_exit(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uid_t nobody = 65534;

}  // namespace

TEST(InstanceChannel, HandsOverExactBytesToTheListener) {
  PrivateRuntimeDir runtime;
  EXPECT_FALSE(InstanceChannel::send("tw-channel", "nobody listens"));

  Inbox inbox;
  InstanceChannel channel;
  ASSERT_TRUE(channel.listen("tw-channel", inbox.receiver()));
  const std::vector<std::string> messages = {
      "", "/music/a.mp3", std::string("zero\0inside\xFF", 12), std::string(1 << 20, 'x')};
  for (const std::string& m : messages) EXPECT_TRUE(InstanceChannel::send("tw-channel", m));
  // The receipt comes after the receiver ran, so everything is there now.
  EXPECT_EQ(inbox.taken(), messages);

  EXPECT_FALSE(InstanceChannel::send("tw-channel", std::string((1 << 20) + 1, 'x')));  // too long
  EXPECT_EQ(inbox.taken().size(), messages.size());

  channel.stop();
  EXPECT_FALSE(test::file_exists(InstanceChannel::socket_path("tw-channel")));
  EXPECT_FALSE(InstanceChannel::send("tw-channel", "after stop"));
}

TEST(InstanceChannel, AStaleSocketIsReplacedAndASocketNotOursAnyMoreIsKept) {
  PrivateRuntimeDir runtime;
  const std::string path = InstanceChannel::socket_path("tw-stale");
  leave_stale_socket(path);
  EXPECT_FALSE(InstanceChannel::send("tw-stale", "to a dead copy"));

  Inbox first, second;
  InstanceChannel a;
  ASSERT_TRUE(a.listen("tw-stale", first.receiver()));
  EXPECT_TRUE(InstanceChannel::send("tw-stale", "one"));

  // While a copy ends, the next one may already have bound its own socket under the
  // name; the ending copy must not remove it.
  InstanceChannel b;
  ASSERT_TRUE(b.listen("tw-stale", second.receiver()));
  a.stop();
  EXPECT_TRUE(test::file_exists(path));
  EXPECT_TRUE(InstanceChannel::send("tw-stale", "two"));
  EXPECT_EQ(first.taken(), std::vector<std::string>{"one"});
  EXPECT_EQ(second.taken(), std::vector<std::string>{"two"});
}

// A client of another user reaches the socket (the folder and the socket are opened to
// it for this test) but nothing it sends arrives.
TEST(InstanceChannel, AClientOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  PrivateRuntimeDir runtime;
  Inbox inbox;
  InstanceChannel channel;
  ASSERT_TRUE(channel.listen("tw-peer", inbox.receiver()));
  const std::string path = InstanceChannel::socket_path("tw-peer");
  ASSERT_EQ(::chmod(runtime.dir.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

  std::string frame = std::string("\x05\x00\x00\x00", 4) + "hello";
  sockaddr_un addr = address_of(path);
  pid_t child = ::fork();
  if (child == 0) {
    // Exit codes: 0 connected, sent and got no receipt; 1 got a receipt; 2 could not
    // connect; 3 could not become the other user.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(2);
    [[maybe_unused]] ssize_t w = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    char answer = 0;
    if (::poll(&p, 1, 10'000) == 1 && ::recv(fd, &answer, 1, 0) == 1) ::_exit(1);
    ::_exit(0);
  }
  EXPECT_EQ(wait_for_exit(child), 0);
  EXPECT_TRUE(inbox.taken().empty());
  // The channel still serves its own user.
  ::chmod(runtime.dir.path().c_str(), 0700);
  EXPECT_TRUE(InstanceChannel::send("tw-peer", "mine"));
  EXPECT_EQ(inbox.taken(), std::vector<std::string>{"mine"});
}

// The other way round: a listener of another user under our name gets nothing from us.
TEST(InstanceChannel, AListenerOfAnotherUserGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  PrivateRuntimeDir runtime;
  const std::string path = InstanceChannel::socket_path("tw-impostor");
  ASSERT_EQ(::chmod(runtime.dir.path().c_str(), 0777), 0);
  sockaddr_un addr = address_of(path);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    // Exit codes: 0 a connection came and carried nothing; 1 bytes arrived; 2 set-up
    // failed; 3 nobody connected.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) ::_exit(2);
    ::chmod(path.c_str(), 0777);
    [[maybe_unused]] ssize_t w = ::write(ready[1], "r", 1);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10'000) != 1) ::_exit(3);
    int client = ::accept(fd, nullptr, nullptr);
    char byte;
    pollfd q{client, POLLIN, 0};
    if (::poll(&q, 1, 10'000) == 1 && ::recv(client, &byte, 1, 0) == 1) {
      [[maybe_unused]] ssize_t k = ::send(client, "K", 1, MSG_NOSIGNAL);
      ::_exit(1);
    }
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(::chmod(runtime.dir.path().c_str(), 0700), 0);
  EXPECT_FALSE(InstanceChannel::send("tw-impostor", "secret command line"));
  EXPECT_EQ(wait_for_exit(child), 0);
}
