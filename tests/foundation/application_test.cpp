#include "foundation/application.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "platform/instance_channel/instance_channel.h"
#include "tests/support/headless_application.h"

namespace {

// A runtime folder of our own (mode 0700, as the single-instance lock demands), so that
// tests neither meet each other nor a real copy of the program.
struct PrivateRuntimeDir {
  PrivateRuntimeDir() { ::chmod(dir.path().c_str(), 0700); }
  test::TempDir dir;
  test::ScopedEnv env{"XDG_RUNTIME_DIR", dir.path()};
};

// An application name no other test (or run) uses, at most 25 characters.
std::u16string unique_name(const char* what) {
  return liba::utf8_to_utf16(std::string("Tw") + what + std::to_string(::getpid()));
}

std::unique_ptr<platform::EventLoop> headless_loop() { return std::make_unique<platform::EventLoopHeadless>(); }

}  // namespace

// A second process hands its command line to the first copy and learns that it should
// end; the first copy's receiver gets the exact text on its GUI thread.
TEST(Application, ASecondCopyHandsItsCommandLineToTheFirst) {
  PrivateRuntimeDir runtime;
  test::TempDir config;
  test::ScopedEnv config_env("XDG_CONFIG_HOME", config.path());
  test::ScopedEnv log_env("TUNEWELL_LOG", std::nullopt);
  const std::u16string name = unique_name("Hand");
  const std::u16string command_line = u"\"/home/u/Music/Caf\u00e9 \u266B.mp3\" --x";

  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // The second copy is forked before the first copy exists, as a separate start would be.
  pid_t child = ::fork();
  if (child == 0) {
    char c;
    if (::read(go[0], &c, 1) != 1) ::_exit(3);
    os::Application second(nullptr, name, headless_loop());
    ::_exit(second.find_previous_instance(command_line) ? 0 : 1);
  }

  auto* loop = new platform::EventLoopHeadless();
  os::Application first(nullptr, name, std::unique_ptr<platform::EventLoop>(loop));
  EXPECT_FALSE(first.find_previous_instance(u"first"));
  std::vector<std::u16string> received;
  first.set_command_line_receiver([&](const std::u16string& line) { received.push_back(line); });
  // Let the second copy go while the first still holds its lock (it is "starting"): the
  // second waits for it, then hands over.
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  first.release_instance_lock();

  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second copy did not find the first";
  loop->run_until_idle();  // the hand-over was posted to the GUI thread before the receipt
  EXPECT_EQ(received, std::vector<std::u16string>{command_line});
  ::close(go[0]);
  ::close(go[1]);
}

// A crashed copy leaves its socket behind; the next start is the first copy, not a
// second one, and later copies reach it.
TEST(Application, AStaleSocketDoesNotFoolANewFirstCopy) {
  PrivateRuntimeDir runtime;
  const std::u16string name = unique_name("Stale");
  test::HeadlessApplication h(name);
  const std::string channel_name = liba::utf16_to_utf8(h.app().class_name());
  const std::string path = platform::InstanceChannel::socket_path(channel_name);
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }

  EXPECT_FALSE(h.app().find_previous_instance(u"me"));
  h.app().release_instance_lock();
  std::vector<std::u16string> received;
  h.app().set_command_line_receiver([&](const std::u16string& line) { received.push_back(line); });
  // A later copy's hand-over, as its find_previous_instance sends it (UTF-16LE).
  EXPECT_EQ(platform::InstanceChannel::send(channel_name, std::string("a\0b\0", 4)),
            platform::InstanceChannel::Delivery::delivered);
  h.loop().run_until_idle();
  EXPECT_EQ(received, std::vector<std::u16string>{u"ab"});
}

TEST(Application, OwnsTheSchedulerAndNamesTheWindowClass) {
  EXPECT_EQ(os::Application::instance(), nullptr);
  {
    const std::u16string name25 = u"abcdefghijklmnopqrstuvwxy";
    test::HeadlessApplication h(name25);
    EXPECT_EQ(os::Application::instance(), &h.app());
    EXPECT_EQ(h.app().class_name(), u"SkinnerClass_" + name25);
    EXPECT_EQ(&h.app().scheduler(), &os::Application::instance()->scheduler());
  }
  EXPECT_EQ(os::Application::instance(), nullptr);
}

using ApplicationDeathTest = ::testing::Test;

TEST_F(ApplicationDeathTest, ASecondApplicationOrTooLongANameIsFatal) {
  // The configuration folder belongs to this process: the dying one removes nothing.
  test::TempDir config;
  test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  test::ScopedEnv log("TUNEWELL_LOG", std::nullopt);
  EXPECT_EXIT(os::Application app(nullptr, u"abcdefghijklmnopqrstuvwxyz", headless_loop()), ::testing::ExitedWithCode(1),
              "Application::Application: Application name is too long\\. Sorry\\.");
  test::HeadlessApplication first;
  EXPECT_EXIT(os::Application second(nullptr, u"Other", headless_loop()), ::testing::ExitedWithCode(1),
              "Application::Application: instance != 0");
}

// A copy whose listener is busy or stuck accepted the connection but sends no receipt:
// it still runs, so this start ends, in bounded time, and its socket is left alone.
TEST(Application, AListenerThatGivesNoReceiptCountsAsARunningCopy) {
  PrivateRuntimeDir runtime;
  const std::u16string name = unique_name("Mute");
  test::HeadlessApplication h(name);
  const std::string path = platform::InstanceChannel::socket_path(liba::utf16_to_utf8(h.app().class_name()));
  int mute = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(mute, 4), 0);  // connections queue; nobody ever answers
  struct stat before {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(h.app().find_previous_instance(u"song.mp3"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the live socket was replaced";
  ::close(mute);
}

// Once the modal loop has ended the copy stops listening: a start during its shutdown
// finds nobody and runs on its own, instead of being acknowledged and then lost.
TEST(Application, StopsListeningWhenAskedAndAtItsEnd) {
  PrivateRuntimeDir runtime;
  const std::u16string name = unique_name("Stop");
  const std::string channel_name = liba::utf16_to_utf8(u"SkinnerClass_" + name);
  const std::string path = platform::InstanceChannel::socket_path(channel_name);
  using Delivery = platform::InstanceChannel::Delivery;
  {
    test::HeadlessApplication h(name);
    EXPECT_FALSE(h.app().find_previous_instance(u"me"));
    h.app().release_instance_lock();
    EXPECT_EQ(platform::InstanceChannel::send(channel_name, std::string("a\0", 2)), Delivery::delivered);
    h.app().stop_listening();
    EXPECT_FALSE(test::file_exists(path));
    EXPECT_EQ(platform::InstanceChannel::send(channel_name, std::string("b\0", 2)), Delivery::nobody_listens);
    h.app().stop_listening();  // again: nothing happens
  }
  {
    test::HeadlessApplication h(name);
    EXPECT_FALSE(h.app().find_previous_instance(u"me"));
  }
  EXPECT_FALSE(test::file_exists(path)) << "the destructor stops listening too";
}
