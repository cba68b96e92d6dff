// Loading a realistic skin (twelve forms, a hundred controls, thirty pictures in the
// archive, three fonts) on a 480 x 640 screen at scale 2, and the cost of one property
// lookup: with both one-entry caches hit, with the control cache missed (another control
// of the same form), and with the form cache missed (another form kind, so the variant
// choice runs again).
//
// The load's time goes mostly to finding and decoding the pictures; ValidateBlob gives
// the part the blob itself takes. Load figures: time per load, the peak of C++ heap bytes during a load, and the growth of
// the peak resident set over the first load.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/zip_writer.h"
#include "platform/bytes/byte_order.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_blob.h"
#include "skinner/skin/skin_blob_writer.h"

// Heap accounting for the load figure: every C++ allocation is counted. The replacement
// operators pair malloc and free through a size header, which GCC cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::int64_t> heap_now{0};
std::atomic<std::int64_t> heap_peak{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const std::int64_t now = heap_now += static_cast<std::int64_t>(size);
  std::int64_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - 16;
  heap_now -= static_cast<std::int64_t>(*static_cast<std::size_t*>(block));
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using platform::append_le16;
using platform::append_le32;
using skinner::Point;

// A 24-bit bottom-up BMP of the size, with a pattern.
std::string bmp(int width, int height, int seed) {
  const int stride = (width * 3 + 3) & ~3;
  std::string s = "BM";
  append_le32(s, static_cast<std::uint32_t>(54 + stride * height));
  append_le32(s, 0);
  append_le32(s, 54);
  append_le32(s, 40);
  append_le32(s, static_cast<std::uint32_t>(width));
  append_le32(s, static_cast<std::uint32_t>(height));
  append_le16(s, 1);
  append_le16(s, 24);
  append_le32(s, 0);
  append_le32(s, static_cast<std::uint32_t>(stride * height));
  append_le32(s, 2835);
  append_le32(s, 2835);
  append_le32(s, 0);
  append_le32(s, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s.push_back(static_cast<char>(x * 4 + seed));
      s.push_back(static_cast<char>(y * 4));
      s.push_back(static_cast<char>(seed * 8));
    }
    s.append(static_cast<std::size_t>(stride - width * 3), '\0');
  }
  return s;
}

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Twelve forms of eight or nine controls (a hundred in all) with the property mix of a real
// skin, twenty kinds, thirty pictures and three fonts.
skinner::SkinModel realistic_model() {
  skinner::SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.devices = u"PS";
  m.sizes = {{240, 320}, {320, 240}};
  for (int i = 0; i < 30; ++i) m.pictures.push_back(wide("pic" + std::to_string(i)));
  m.fonts = {u"9 1 0 0 Tahoma", u"8 0 0 0 Tahoma", u"12 1 0 0 Tahoma"};
  auto fill = [&](skinner::SkinPropertySet& p, int n) {
    p.points[u"Position"].value = {static_cast<std::int16_t>(n % 200), static_cast<std::int16_t>(n % 300)};
    p.points[u"Size"].value = {60, 20};
    p.integers[u"AnchorX"].value = n % 3;
    p.integers[u"AnchorY"].value = n % 2;
    p.integers[u"WantFocus"].value = 1;
    p.strings[u"Text"].value = wide("Text_" + std::to_string(n));
    p.strings[u"Cursor"].value = u"HAND";
    for (const char16_t* state : {u"Normal", u"Pressed", u"Disabled"}) {
      p.pictures[state].value = {static_cast<std::uint32_t>(n % 30), {0, 0, 4, 4, 28, 28, 32, 32}, 0};
      p.colors[state].value = {255, 255, static_cast<std::uint8_t>(n), 0};
      p.fonts[state].value = static_cast<std::uint32_t>(n % 3);
    }
  };
  int control = 0;
  for (int f = 0; f < 12; ++f) {
    // FormA to FormL: no form kind is a prefix of another.
    skinner::SkinForm& form = m.forms[wide(std::string("Form") + static_cast<char>('A' + f))];
    form.properties.points[u"Size"].value = {240, 268};
    form.properties.pictures[u"Background"].value = {static_cast<std::uint32_t>(f), {0, 0, 8, 8, 24, 24, 32, 32}, 1};
    const int count = f < 4 ? 9 : 8;
    for (int c = 0; c < count; ++c, ++control) {
      const std::u16string name = wide("btnControl" + std::to_string(control));
      fill(form.controls[name].properties, control);
      if (c % 2 == 0) form.auto_controls.push_back({name, u"Auto.Button", {}});
    }
  }
  for (int k = 0; k < 20; ++k) fill(m.kinds[wide("Kind" + std::to_string(k))].properties, k);
  return m;
}

struct SkinOnDisk {
  std::string folder;
  std::u16string path;

  SkinOnDisk() {
    folder = (std::filesystem::temp_directory_path() / "tunewell-skin-bench").string();
    std::filesystem::create_directories(folder);
    std::vector<std::uint8_t> blob;
    skinner::SkinWriteError error;
    if (!skinner::write_skin_blob(realistic_model(), blob, error)) std::abort();
    liba::ZipWriter zip;
    zip.add("properties.skin", blob);
    for (int i = 0; i < 30; ++i) zip.add("pic" + std::to_string(i) + ".bmp", bmp(32 + i % 4 * 16, 32, i));
    std::ofstream(folder + "/bench.skin", std::ios::binary) << zip.finish_string();
    path = os::from_native_path(folder + "/bench.skin");
    // The registry and the log stay inside the bench folder.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    unsetenv("TUNEWELL_LOG");
  }
  ~SkinOnDisk() { std::filesystem::remove_all(folder); }
};

const SkinOnDisk& skin_on_disk() {
  static const SkinOnDisk skin;
  return skin;
}

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return 0;
}

void LoadSkin(benchmark::State& state) {
  const SkinOnDisk& skin = skin_on_disk();
  // Peak figures from one load, before timing.
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak resident set
  const long rss_before = status_kb("VmHWM:");
  const std::int64_t heap_before = heap_now.load();
  heap_peak = heap_before;
  {
    skinner::PropertiesImpl impl(skin.path, {480, 640}, skinner::DeviceKind::pocket_pc);
    if (!impl.is_valid() || impl.scale() != 2) {
      state.SkipWithError("the skin did not load");
      return;
    }
    state.counters["heap_peak_kB"] = static_cast<double>(heap_peak.load() - heap_before) / 1024.0;
    state.counters["heap_kept_kB"] = static_cast<double>(heap_now.load() - heap_before) / 1024.0;
  }
  state.counters["rss_peak_growth_kB"] = static_cast<double>(status_kb("VmHWM:") - rss_before);

  for (auto _ : state) {
    skinner::PropertiesImpl impl(skin.path, {480, 640}, skinner::DeviceKind::pocket_pc);
    benchmark::DoNotOptimize(impl.is_valid());
  }
}
BENCHMARK(LoadSkin)->Unit(benchmark::kMillisecond);

// The share of the load that is the blob's own: checking every offset, index and order.
void ValidateBlob(benchmark::State& state) {
  std::vector<std::uint8_t> blob;
  skinner::SkinWriteError error;
  if (!skinner::write_skin_blob(realistic_model(), blob, error)) std::abort();
  const skinner::blob::SkinBlob view(blob.data(), static_cast<std::uint32_t>(blob.size()));
  for (auto _ : state) benchmark::DoNotOptimize(view.validate());
  state.counters["blob_kB"] = static_cast<double>(blob.size()) / 1024.0;
}
BENCHMARK(ValidateBlob)->Unit(benchmark::kMicrosecond);

enum Lookup { cache_hit, other_control, other_form };

void LookUpProperty(benchmark::State& state) {
  const Lookup mode = static_cast<Lookup>(state.range(0));
  skinner::Properties props(skin_on_disk().path, {480, 640}, skinner::DeviceKind::pocket_pc);
  const std::u16string forms[2] = {u"FormD", u"FormH"};
  const std::u16string controls[2][2] = {{u"btnControl27", u"btnControl30"}, {u"btnControl64", u"btnControl66"}};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t f = mode == other_form ? i & 1 : 0;
    const std::size_t c = mode == other_control ? i & 1 : 0;
    benchmark::DoNotOptimize(props.get_int(forms[f], controls[f][c], u"AnchorX", 0));
    ++i;
  }
  const double lookups = static_cast<double>(props.impl().property_counter());
  state.counters["comparisons_per_lookup"] = lookups > 0 ? props.impl().compare_counter() / lookups : 0;
  state.SetLabel(mode == cache_hit ? "both caches hit" : mode == other_control ? "control cache missed" : "form cache missed");
}
BENCHMARK(LookUpProperty)->Arg(cache_hit)->Arg(other_control)->Arg(other_form)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
