#include "platform/instance_channel/instance_channel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

using platform::InstanceChannel;
using Delivery = platform::InstanceChannel::Delivery;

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
  EXPECT_EQ(InstanceChannel::send("tw-channel", "nobody listens"), Delivery::nobody_listens);

  Inbox inbox;
  InstanceChannel channel;
  ASSERT_TRUE(channel.listen("tw-channel", inbox.receiver()));
  const std::vector<std::string> messages = {
      "", "/music/a.mp3", std::string("zero\0inside\xFF", 12), std::string(1 << 20, 'x')};
  for (const std::string& m : messages) EXPECT_EQ(InstanceChannel::send("tw-channel", m), Delivery::delivered);
  // The receipt comes after the receiver ran, so everything is there now.
  EXPECT_EQ(inbox.taken(), messages);

  // Too long to hand over, but the listener is alive: its socket must not be replaced.
  EXPECT_EQ(InstanceChannel::send("tw-channel", std::string((1 << 20) + 1, 'x')), Delivery::no_receipt);
  EXPECT_EQ(inbox.taken().size(), messages.size());

  channel.stop();
  EXPECT_FALSE(test::file_exists(InstanceChannel::socket_path("tw-channel")));
  EXPECT_EQ(InstanceChannel::send("tw-channel", "after stop"), Delivery::nobody_listens);
}

TEST(InstanceChannel, AStaleSocketIsReplacedAndASocketNotOursAnyMoreIsKept) {
  PrivateRuntimeDir runtime;
  const std::string path = InstanceChannel::socket_path("tw-stale");
  leave_stale_socket(path);
  EXPECT_EQ(InstanceChannel::send("tw-stale", "to a dead copy"), Delivery::nobody_listens);

  Inbox first, second;
  InstanceChannel a;
  ASSERT_TRUE(a.listen("tw-stale", first.receiver()));
  EXPECT_EQ(InstanceChannel::send("tw-stale", "one"), Delivery::delivered);

  // While a copy ends, the next one may already have bound its own socket under the
  // name; the ending copy must not remove it.
  InstanceChannel b;
  ASSERT_TRUE(b.listen("tw-stale", second.receiver()));
  a.stop();
  EXPECT_TRUE(test::file_exists(path));
  EXPECT_EQ(InstanceChannel::send("tw-stale", "two"), Delivery::delivered);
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
  EXPECT_EQ(InstanceChannel::send("tw-peer", "mine"), Delivery::delivered);
  EXPECT_EQ(inbox.taken(), std::vector<std::string>{"mine"});
}

// The other way round: a listener of another user under our name gets nothing from us,
// and its socket, being alive, is not ours to replace.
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
  EXPECT_EQ(InstanceChannel::send("tw-impostor", "secret command line"), Delivery::no_receipt);
  EXPECT_EQ(wait_for_exit(child), 0);
}

// A local client that connects and then dribbles its frame holds neither the listener
// nor, once its time is up, any claim to be heard: another start is served at once, and
// the slow line, completed late, is dropped unanswered.
TEST(InstanceChannel, ASlowClientHoldsNeitherTheListenerNorItsLine) {
  PrivateRuntimeDir runtime;
  Inbox inbox;
  InstanceChannel channel;
  ASSERT_TRUE(channel.listen("tw-slow", inbox.receiver()));
  sockaddr_un addr = address_of(InstanceChannel::socket_path("tw-slow"));
  int slow = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string frame = std::string("\x04\x00\x00\x00", 4) + "late";
  ASSERT_EQ(::send(slow, frame.data(), 5, MSG_NOSIGNAL), 5);  // the header and one byte

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(InstanceChannel::send("tw-slow", "fast"), Delivery::delivered);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  [[maybe_unused]] ssize_t rest = ::send(slow, frame.data() + 5, frame.size() - 5, MSG_NOSIGNAL);
  pollfd p{slow, POLLIN, 0};
  char answer = 0;
  const bool receipt = ::poll(&p, 1, 1500) == 1 && ::recv(slow, &answer, 1, 0) == 1;
  ::close(slow);
  EXPECT_FALSE(receipt) << "the late line was answered";
  channel.stop();  // whatever the listener still does is done now
  EXPECT_EQ(inbox.taken(), std::vector<std::string>{"fast"});
}

// Only a missing socket or one nobody accepts on means that no copy runs. Something that
// takes the connection and then stays silent, or hangs up, is a copy that is busy or
// ending; the sender gives up on it within its deadline.
TEST(InstanceChannel, ASendTellsANoCopyFromACopyThatDoesNotAnswer) {
  PrivateRuntimeDir runtime;
  struct Case {
    const char* name;
    std::function<int(const std::string& path)> make;  // the socket's fd, or -1
    Delivery expected;
  };
  auto bound = [](const std::string& path, bool listening) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address_of(path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listening && ::listen(fd, 4) != 0)) {
      ::close(fd);
      return -1;
    }
    return fd;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) { return -2; }, Delivery::nobody_listens},
      {"left by a crash", [&](const std::string& path) { return bound(path, false); }, Delivery::nobody_listens},
      {"a plain file", [](const std::string& path) {
         test::write_file(path, "");
         return -2;
       }, Delivery::nobody_listens},
      {"accepted, never answered", [&](const std::string& path) { return bound(path, true); }, Delivery::no_receipt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = InstanceChannel::socket_path("tw-kinds");
    ::unlink(path.c_str());
    const int fd = c.make(path);
    ASSERT_NE(fd, -1);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(InstanceChannel::send("tw-kinds", "line"), c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              InstanceChannel::receipt_deadline + std::chrono::milliseconds(500));
    if (fd >= 0) ::close(fd);
  }

  // A listener that hangs up on every connection.
  const std::string path = InstanceChannel::socket_path("tw-kinds");
  ::unlink(path.c_str());
  const int fd = bound(path, true);
  ASSERT_GE(fd, 0);
  std::thread rude([fd] {
    int client = ::accept(fd, nullptr, nullptr);
    ::close(client);
  });
  EXPECT_EQ(InstanceChannel::send("tw-kinds", "line"), Delivery::no_receipt);
  rude.join();
  ::close(fd);
}
