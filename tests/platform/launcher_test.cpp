// The launcher with a stand-in for xdg-open (a script that writes down its arguments):
// the target is one argument whatever it holds, no shell sees it, and a handler that
// cannot start or fails is reported, never more.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/launcher/launcher.h"
#include "tests/support/test_support.h"

namespace launcher_test {

class Launcher : public ::testing::Test {
 protected:
  Launcher() {
    // Each argument on a line of its own, then a line "end".
    test::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir.file("args") +
                                 "'\necho end >> '" + dir.file("args") + "'\nexit \"${STATUS:-0}\"\n");
    ::chmod(script.c_str(), 0755);
  }
  platform::LauncherSpawn::Report recorder() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> hold(mutex);
      reports.push_back(line);
    };
  }
  std::vector<std::string> reported() {
    std::lock_guard<std::mutex> hold(mutex);
    return reports;
  }

  test::TempDir dir;
  const std::string script = dir.file("open-with");
  std::mutex mutex;
  std::vector<std::string> reports;
};

TEST_F(Launcher, TheTargetIsOneArgumentThatNoShellInterprets) {
  platform::LauncherSpawn launcher(script, recorder());
  const std::string target = "/music/it's a \"song\"; rm -rf $HOME `x` &.html";
  ASSERT_TRUE(launcher.open(target));
  ASSERT_TRUE(launcher.wait_for_handlers(10000));
  EXPECT_EQ(test::read_file(dir.file("args")), target + "\nend\n");
  EXPECT_TRUE(reported().empty());
}

TEST_F(Launcher, FailuresAreReportedAndRefusedTargetsNeverStartAnything) {
  {
    platform::LauncherSpawn missing(dir.file("no-such-program"), recorder());
    EXPECT_FALSE(missing.open("https://example.org/"));
    platform::LauncherSpawn not_on_path("tunewell-no-such-handler", recorder());
    EXPECT_FALSE(not_on_path.open("https://example.org/"));
  }
  EXPECT_EQ(reported().size(), 2u);

  platform::LauncherSpawn launcher(script, recorder());
  for (const std::string& refused : {std::string(), std::string("--help"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(launcher.open(refused));
  }
  EXPECT_FALSE(test::file_exists(dir.file("args")));
  EXPECT_EQ(reported().size(), 5u);

  // A handler that ends with a failure: reported once it was collected.
  {
    test::ScopedEnv status("STATUS", "3");
    ASSERT_TRUE(launcher.open("/help/English.html"));
  }
  ASSERT_TRUE(launcher.wait_for_handlers(10000));
  const std::vector<std::string> lines = reported();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines.back().find("exited with status 3"), std::string::npos) << lines.back();
}

}  // namespace
