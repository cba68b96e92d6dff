// A skin's property blob on hostile input. Validation must refuse it or vouch for every
// read that follows; for a blob it accepts, this target then does what the program and
// the tools do with one: the dumper's reading back (which must compile again to a blob
// that reads back the same), and the loader's lookups through PropertiesImpl, which must
// find every node and entry the blob holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "fuzz/input_file.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_blob.h"
#include "skinner/skin/skin_blob_reader.h"
#include "skinner/skin/skin_blob_writer.h"

namespace {

using fuzz::scratch;
using fuzz::check;

void look_up(skinner::PropertiesImpl& skin, std::uint32_t node, const skinner::SkinPropertySet& p) {
  for (const auto& [key, v] : p.integers) check(skin.find_integer(node, key) == v.value, "integer lookup");
  for (const auto& [key, v] : p.points) check(skin.find_point(node, key).has_value(), "point lookup");
  for (const auto& [key, v] : p.colors) check(skin.find_color(node, key) == v.value, "colour lookup");
  for (const auto& [key, v] : p.strings) check(skin.find_string(node, key) == v.value, "string lookup");
  // A key the node does not hold is not found (a hostile blob may hold any key, this one
  // too).
  if (!p.integers.count(u"\uFFFF\uFFFF"))
    check(!skin.find_integer(node, u"\uFFFF\uFFFF").has_value(), "missing key");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader reads the registry for the log switch: keep it away from the user's files.
  setenv("XDG_CONFIG_HOME", scratch().path().c_str(), 1);
  unsetenv("TUNEWELL_LOG");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  const std::vector<std::uint8_t> bytes(data, data + size);
  const skinner::blob::SkinBlob blob(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!blob.validate().empty()) return 0;

  // The dumper's path: read back, write again, and the second blob must say the same.
  const skinner::SkinModel model = skinner::read_skin_model(blob);
  std::vector<std::uint8_t> rewritten;
  skinner::SkinWriteError error;
  if (skinner::write_skin_blob(model, rewritten, error)) {
    const skinner::blob::SkinBlob again(rewritten.data(), static_cast<std::uint32_t>(rewritten.size()));
    check(again.validate().empty(), "a written blob validates");
    std::vector<std::uint8_t> third;
    check(skinner::write_skin_blob(skinner::read_skin_model(again), third, error) && third == rewritten,
          "writing what was read back gives the same bytes");
  }

  // The loader's path, for skins without pictures and fonts: loading those would look for
  // files named by the input.
  if (blob.picture_count() != 0 || blob.font_count() != 0) return 0;
  const std::string path = (scratch().path() / "skin.skin").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
  const skinner::Point screen = size % 2 ? skinner::Point(240, 320) : skinner::Point(480, 640);
  skinner::PropertiesImpl skin(os::from_native_path(path), screen, skinner::DeviceKind::pocket_pc);
  check(skin.is_valid(), "a validated blob loads");
  std::filesystem::remove(path);  // libFuzzer may end without running atexit handlers
  skin.check_version(u"Tunewell_1.00", screen);
  // An empty kind or form name is never looked up: it means "none".
  for (const auto& [name, kind] : model.kinds) {
    if (name.empty()) continue;
    const std::uint32_t node = skin.find_kind(name);
    check(node != 0, "every kind is found");
    look_up(skin, node, kind.properties);
  }
  for (const auto& [name, form] : model.forms) {
    skin.choose_form(name.substr(0, name.size() / 2));
    const std::uint32_t chosen = skin.choose_form(name);
    if (chosen == 0) continue;
    skin.auto_control_count(name);
    for (std::uint32_t i = 0; i < 3; ++i) skin.auto_control(name, i);
    // The chosen variant may be another form whose name begins with this one.
    if (blob.string_at(blob.name(chosen)) != name) continue;
    look_up(skin, chosen, form.properties);
    for (const auto& [control_name, control] : form.controls) {
      const std::uint32_t node = skin.find_control(name, control_name);
      check(node != 0, "every control is found");
      look_up(skin, node, control.properties);
    }
  }
  return 0;
}
