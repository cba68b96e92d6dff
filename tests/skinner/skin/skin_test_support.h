#pragma once
// Helpers for the tests of skin loading: models of small skins, their blobs, stored ZIP
// archives, and a fixture that keeps the registry and the log away from the user's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zip_writer.h"
#include "skinner/skin/skin_blob_writer.h"
#include "skinner/skin/skin_model.h"
#include "tests/support/test_support.h"

namespace skintest {

inline std::vector<std::uint8_t> blob_of(const skinner::SkinModel& model) {
  std::vector<std::uint8_t> blob;
  skinner::SkinWriteError error;
  EXPECT_TRUE(skinner::write_skin_blob(model, blob, error)) << error.reason;
  return blob;
}

inline std::string bytes_of(const std::vector<std::uint8_t>& blob) { return std::string(blob.begin(), blob.end()); }

// A skin with one form kind "FormMain" of the given size and the given design sizes, no
// pictures, no fonts.
inline skinner::SkinModel one_form(std::vector<skinner::SkinSizeEntry> sizes, std::u16string devices = u"P") {
  skinner::SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.devices = std::move(devices);
  m.sizes = std::move(sizes);
  skinner::SkinForm& form = m.forms[u"FormMain"];
  form.properties.points[u"Size"].value = {240, 294};
  form.properties.integers[u"Fullscreen"].value = 1;
  form.controls[u"Play"].properties.integers[u"Value"].value = 10;
  return m;
}

// A ZIP archive of stored entries. `declared` overrides the sizes written in the local
// header of the entry at `short_index`, which then claims more (or less) than it holds.
inline std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& entries, int short_index = -1,
                              std::uint32_t declared = 0) {
  liba::ZipWriter writer;
  for (const auto& [name, data] : entries) EXPECT_TRUE(writer.add(name, data));
  std::string zip = writer.finish_string();
  if (short_index >= 0) {
    const std::size_t header = writer.header_offset(static_cast<std::size_t>(short_index));
    zip.replace(header + 18, 8, test::u32(declared) + test::u32(declared));
  }
  return zip;
}

// Keeps the registry file and the log inside a private folder, with the log off, and
// gives a folder for the skin files of the test.
class SkinFiles : public ::testing::Test {
 protected:
  std::u16string write(const std::string& name, const std::string& bytes) {
    test::write_file(dir_.file(name), bytes);
    return dir_.wide(name);
  }
  std::u16string write_blob(const std::string& name, const skinner::SkinModel& model) {
    return write(name, bytes_of(blob_of(model)));
  }
  void copy_fixture(const std::string& fixture, const std::string& name) {
    test::write_file(dir_.file(name), test::read_file(test::fixture(fixture)));
  }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  test::TempDir dir_;
};

}  // namespace skintest
