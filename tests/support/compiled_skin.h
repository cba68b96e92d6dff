#pragma once
// A skin source compiled for a test: `tunewell-skin compile` run in-process into a
// temporary folder, and Properties loaded from the result for a chosen screen and device.
// The registry and the log see a private, empty configuration folder while it lives.
//
//   test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
//   auto properties = skin.load({240, 320}, skinner::DeviceKind::pocket_pc);
//
// Header-only; a suite that includes it links tunewell_skin_tool.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "skinner/skin/properties.h"
#include "tests/support/test_support.h"
#include "tools/skin/skin_tool.h"

namespace test {

class CompiledSkin {
 public:
  // Fails the test (and leaves path() naming a missing file) when the source does not
  // compile.
  explicit CompiledSkin(const std::string& source_xml, const std::string& file_name = "test.skin")
      : file_name_(file_name) {
    std::ostringstream err;
    const int status = skintool::compile_skin(source_xml, dir_.file(file_name_), err);
    EXPECT_EQ(status, 0) << err.str();
  }

  // The compiled .skin, in the program's path form; PNG and JPEG art lies beside it.
  std::u16string path() const { return dir_.wide(file_name_); }
  const TempDir& folder() const { return dir_; }

  std::unique_ptr<skinner::Properties> load(skinner::Point screen, skinner::DeviceKind device) const {
    auto properties = std::make_unique<skinner::Properties>(path(), screen, device);
    EXPECT_TRUE(properties->is_valid()) << "the compiled skin does not load";
    return properties;
  }

 private:
  TempDir config_;
  ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  std::string file_name_;
  TempDir dir_;
};

}  // namespace test
