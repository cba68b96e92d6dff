#pragma once
// The test skin of the UI framework, compiled into a temporary folder for the form
// benchmarks (bench_form_paint_bench, bench_form_xvfb_bench).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "foundation/paths.h"
#include "tools/skin/skin_tool.h"

namespace formbench {

class TestSkin {
 public:
  TestSkin() {
    char pattern[] = "/tmp/tunewell-bench-XXXXXX";
    if (mkdtemp(pattern)) folder_ = pattern;
    std::ostringstream err;
    const std::string source = std::string(TUNEWELL_SOURCE_DIR) + "/tests/fixtures/skins/ui/skin.xml";
    if (folder_.empty() || skintool::compile_skin(source, folder_ + "/test.skin", err) != 0) {
      std::fprintf(stderr, "cannot compile the test skin: %s\n", err.str().c_str());
      std::exit(1);
    }
  }
  ~TestSkin() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::u16string path() const { return os::from_native_path(folder_ + "/test.skin"); }

 private:
  std::string folder_;
};

}  // namespace formbench
