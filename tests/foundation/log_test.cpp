#include "foundation/log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/application.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/bytes/byte_order.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "tests/support/test_support.h"

namespace log_test {

std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) test::put_u16(bytes, c);
  return bytes;
}

const std::string bom = "\xFF\xFE";

std::u16string text_of(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(platform::load_le16(bytes.data() + i)));
  return text;
}

// The log file lies beside the test program ("%app_full_name%.txt"); the switch is the
// "Log" line of a private registry file. Every test of this suite that could write the
// file is in LogFile below, so parallel test processes never share it.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(config_.path() + "/Tarvik");
    std::remove(path_.c_str());
  }
  void TearDown() override {
    set_switch("");
    liba::log();  // closes the file
    std::remove(path_.c_str());
  }
  void set_switch(const std::string& line) { test::write_file(config_.path() + "/Tarvik/registry.conf", line); }
  std::string contents() const { return test::read_file(path_); }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv env_{"TUNEWELL_LOG", std::nullopt};
  const std::string path_ = os::native_path(u"%app_full_name%.txt");
};


TEST_F(LogFile, FollowsTheSwitchAndHoldsUtf16Text) {
  // "Log" absent: nothing is written, no file is made.
  set_switch("");
  liba::log() << u"discarded\n";
  EXPECT_FALSE(test::file_exists(path_));
  set_switch("Log=0\n");
  liba::log() << u"discarded\n";
  EXPECT_FALSE(test::file_exists(path_));

  // Switched on while running: the next line makes the file, which starts with the BOM.
  set_switch("Log=1\n");
  liba::log() << u"caf\u00e9 \u266B " << std::int32_t{-5} << u" " << 0.5 << u"\n";
  liba::log() << "narrow caf\xC3\xA9 " << 123456789012L << u" " << std::uint32_t{4000000000u} << u"\n";
  EXPECT_EQ(contents(), bom + utf16le(u"caf\u00e9 \u266B -5 0.500000\nnarrow caf\u00e9 123456789012 4000000000\n"));

  // Off and on again: the file starts afresh.
  set_switch("Log=0\n");
  liba::log() << u"discarded\n";
  set_switch("Log=1\n");
  liba::log() << u"new\n";
  EXPECT_EQ(contents(), bom + utf16le(u"new\n"));

  // Each write of any thread is whole in the file.
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < 200; ++i)
          liba::log() << liba::widen("thread " + std::to_string(t) + " writes line " + std::to_string(i) + "\n");
      });
    for (std::thread& t : threads) t.join();
    std::u16string text = text_of(contents());
    std::size_t lines = 0;
    static const std::regex whole("(new|thread [0-3] writes line [0-9]+)");
    for (std::size_t begin = 0, end; (end = text.find(u'\n', begin)) != std::u16string::npos; begin = end + 1, ++lines)
      EXPECT_TRUE(std::regex_match(liba::utf16_to_utf8(text.substr(begin, end - begin)), whole));
    EXPECT_EQ(lines, 1u + 4 * 200);
  }

  // A link planted under the log's name (in a program folder others can write) is never
  // followed: the file it points at keeps its content, and the log goes to the user's
  // state folder instead.
  {
    set_switch("Log=0\n");
    liba::log();  // closes the file
    std::remove(path_.c_str());
    test::TempDir elsewhere;
    test::write_file(elsewhere.file("victim"), "precious");
    std::filesystem::create_symlink(elsewhere.file("victim"), path_);
    test::ScopedEnv state("XDG_STATE_HOME", elsewhere.file("state"));
    set_switch("Log=1\n");
    liba::log() << u"moved\n";
    EXPECT_EQ(test::read_file(elsewhere.file("victim")), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    const std::string name = path_.substr(path_.rfind('/') + 1);
    EXPECT_EQ(test::read_file(elsewhere.file("state/Tarvik/" + name)), bom + utf16le(u"moved\n"));
    set_switch("Log=0\n");
    liba::log();
    std::remove(path_.c_str());
  }

  // The application logs each step of its end.
  set_switch("Log=1\n");
  liba::log() << u"\n";
  { os::Application app(nullptr, u"LogSteps", std::make_unique<platform::EventLoopHeadless>()); }
  std::string text = liba::utf16_to_utf8(text_of(contents()));
  EXPECT_TRUE(std::regex_search(text, std::regex("\n\\d+ Application::~Application 1\n\\d+ Application::~Application 2\n"
                                                 "\\d+ Application::~Application 3\n\\d+ Application::~Application 4\n$")))
      << text.substr(text.size() > 200 ? text.size() - 200 : 0);

  // A fatal error leaves its line last in the log, then ends the process with status 1.
  EXPECT_EXIT(liba::fatal_error(u"Container::register_control", u"control with id {7} already exists in container"),
              ::testing::ExitedWithCode(1), "Container::register_control: control with id \\{7\\}");
  const std::string gluck = utf16le(u"Gluck: control with id {7} already exists in container @ Container::register_control\n");
  const std::string after = contents();
  ASSERT_GE(after.size(), gluck.size());
  EXPECT_EQ(after.substr(after.size() - gluck.size()), gluck);
}

// Where the log goes: beside the program when that file can be written safely, else into
// the user's state folder; never through a link, never over a file that has another name
// too (a hard link someone made to a file of ours).
TEST(Log, OpensBesideTheProgramOrElseInTheStateFolder) {
  struct Case {
    const char* what;
    std::function<void(const test::TempDir& dir)> prepare;
    bool beside;  // where the log must go
  };
  const Case cases[] = {
      {"a writable program folder", [](const test::TempDir&) {}, true},
      {"an old log of ours", [](const test::TempDir& dir) { test::write_file(dir.file("app/tw.txt"), "old"); }, true},
      {"a link under the log's name",
       [](const test::TempDir& dir) { std::filesystem::create_symlink(dir.file("victim"), dir.file("app/tw.txt")); },
       false},
      {"a dangling link under the log's name",
       [](const test::TempDir& dir) {
         std::filesystem::create_symlink(dir.file("app/made-through-link"), dir.file("app/tw.txt"));
       },
       false},
      {"a second name for another file",
       [](const test::TempDir& dir) { std::filesystem::create_hard_link(dir.file("victim"), dir.file("app/tw.txt")); },
       false},
      {"a FIFO under the log's name",
       [](const test::TempDir& dir) { ASSERT_EQ(::mkfifo(dir.file("app/tw.txt").c_str(), 0600), 0); }, false},
      {"no program folder", [](const test::TempDir& dir) { std::filesystem::remove(dir.file("app")); }, false},
      // (root writes into a read-only folder: the case then tells nothing)
      {"a read-only program folder", [](const test::TempDir& dir) { ::chmod(dir.file("app").c_str(), 0555); },
       ::geteuid() == 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("app"));
    test::write_file(dir.file("victim"), "precious");
    c.prepare(dir);
    os::Log::Opened opened = os::Log::open(dir.file("app/tw.txt"), dir.file("state/Tarvik"));
    ASSERT_NE(opened.log, nullptr) << opened.trouble;
    opened.log->write(u"x", u"x" + 1);
    opened.log.reset();
    const std::string expected_path = c.beside ? dir.file("app/tw.txt") : dir.file("state/Tarvik/tw.txt");
    EXPECT_EQ(opened.path, expected_path);
    EXPECT_EQ(test::read_file(expected_path), bom + utf16le(u"x"));
    EXPECT_EQ(test::read_file(dir.file("victim")), "precious");
    EXPECT_FALSE(test::file_exists(dir.file("app/made-through-link")));
    if (!c.beside) {
      EXPECT_FALSE(opened.trouble.empty());
      EXPECT_EQ(std::filesystem::status(dir.file("state")).permissions(), std::filesystem::perms::owner_all);
    }
    ::chmod(dir.file("app").c_str(), 0755);
  }

  // Neither place can take it: no log, and the reasons for both.
  test::TempDir dir;
  test::write_file(dir.file("state"), "a file where the folder would be");
  os::Log::Opened opened = os::Log::open(dir.file("missing/tw.txt"), dir.file("state/Tarvik"));
  EXPECT_EQ(opened.log, nullptr);
  EXPECT_NE(opened.trouble.find(dir.file("missing/tw.txt")), std::string::npos) << opened.trouble;
  EXPECT_NE(opened.trouble.find(dir.file("state/Tarvik/tw.txt")), std::string::npos) << opened.trouble;
}

TEST(Log, FatalErrorWithLoggingOffGoesToStderrAndExitsWithOne) {
  test::TempDir config;
  test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  test::ScopedEnv env("TUNEWELL_LOG", std::nullopt);
  EXPECT_EXIT(liba::fatal_error(u"Skin::load", u"no form {FormMain}"), ::testing::ExitedWithCode(1),
              "Skin::load: no form \\{FormMain\\}");
}

}  // namespace log_test
