// The file browser opening a big folder: the listing, the rows sorted and the grid laid
// out with its selection, until the list is ready to paint ("time to the filled list"),
// and a paint of the visible rows into a canvas of our own (no window system). The folder
// holds N playable files with names like a music library's, N/10 files that are not shown
// and N/100 subfolders, on the temporary folder's file system (cached after the first
// listing, so the figures are the program's work, not the disk's).
//
// Counters: rows shown, the heap the browser keeps for them after the open, and the
// highest heap in use during one open above what was in use before it.
//
// Usage: bench_browser_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "foundation/application.h"
#include "foundation/paths.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "player/control_files.h"
#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/skin/properties.h"
#include "tools/skin/skin_tool.h"

// ---------------------------------------------------------------------------------------
// Heap accounting: every allocation of the process through operator new.

namespace {
std::atomic<long long> heap_in_use{0};
std::atomic<long long> heap_peak{0};

void* counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const long long now = heap_in_use += static_cast<long long>(malloc_usable_size(p));
  long long peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void uncounted(void* p) {
  if (!p) return;
  heap_in_use -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

namespace fs = std::filesystem;

// A scratch folder removed at the end of the run.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/tunewell-browser-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::fprintf(stderr, "cannot make a temporary folder\n");
      std::exit(1);
    }
    folder_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// The folder of n playable files (made once per run), in the program's path form.
std::u16string library(int n) {
  static std::map<int, std::u16string> made;
  if (auto found = made.find(n); found != made.end()) return found->second;
  const fs::path folder = fs::path(scratch().folder()) / ("library" + std::to_string(n));
  fs::create_directory(folder);
  char name[96];
  for (int i = 0; i < n; ++i) {
    // Not in order: the listing's order is the file system's anyway.
    const int k = static_cast<int>((static_cast<long long>(i) * 7919) % n);
    std::snprintf(name, sizeof name, "Artist %03d - Track title number %05d.mp3", k % 500, k);
    std::ofstream(folder / name).put('\0');
    if (i % 10 == 0) {
      std::snprintf(name, sizeof name, "cover %05d.jpg", k);
      std::ofstream(folder / name).put('\0');
    }
    if (i % 100 == 0) fs::create_directory(folder / ("Album " + std::to_string(k)));
  }
  return made[n] = os::from_native_path(folder.string());
}

// What the list needs of a form: nothing is shown, timers are never due.
class BenchServices : public skinner::FormServices {
 public:
  void invalidate(skinner::Point, skinner::Point) override {}
  std::int32_t start_timer(double) override { return ++next_timer_; }
  void stop_timer(std::int32_t) override {}
  bool key_state(skinner::Key) override { return false; }
  void set_cursor(skinner::Cursor) override {}
  void show_input_panel(bool) override {}
  void message_box(std::u16string_view, std::u16string_view) override {}
  skinner::Form& form() override { std::abort(); }

 private:
  std::int32_t next_timer_ = 0;
};

// The grid "lstItems" of the UI framework's test skin as the browser: its looks, fonts
// and scroll bars, 480 x 640 screen (scale 2), the list 400 x 560 pixels.
struct Scene {
  Scene() {
    char pattern[] = "/tmp/tunewell-browser-skin-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    skin_folder = pattern;
    std::ostringstream err;
    const std::string source = std::string(TUNEWELL_SOURCE_DIR) + "/tests/fixtures/skins/ui/skin.xml";
    if (skintool::compile_skin(source, skin_folder + "/test.skin", err) != 0) {
      std::fprintf(stderr, "cannot compile the test skin: %s\n", err.str().c_str());
      std::exit(1);
    }
    properties = std::make_unique<skinner::Properties>(os::from_native_path(skin_folder + "/test.skin"),
                                                       skinner::Point{480, 640}, skinner::DeviceKind::pocket_pc);
    form = std::make_unique<skinner::Container>(services, *properties, u"FormPanels", skinner::SkinBinding::named,
                                                nullptr);
    files = std::make_unique<player::ControlFiles>(*form, u"lstItems", skinner::SkinBinding::named);
    form->layout({0, 0}, {480, 600});
    files->set_rect({0, 0}, {400, 560});
  }
  ~Scene() {
    files.reset();
    form.reset();
    properties.reset();
    std::error_code ec;
    fs::remove_all(skin_folder, ec);
  }

  os::Application app{nullptr, u"BrowserBench", std::make_unique<platform::EventLoopHeadless>()};
  std::string skin_folder;
  BenchServices services;
  std::unique_ptr<skinner::Properties> properties;
  std::unique_ptr<skinner::Container> form;
  std::unique_ptr<player::ControlFiles> files;
};

// One iteration: the folder opened from another (an empty one), as a tap on its row does.
void BM_OpenFolder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::u16string folder = library(n);
  const std::u16string empty = library(0);
  Scene scene;
  long long kept = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.files->open_folder(empty);
    const long long before = heap_in_use.load();
    heap_peak = before;
    state.ResumeTiming();
    scene.files->open_folder(folder);
    benchmark::DoNotOptimize(scene.files->row_count());
    state.PauseTiming();
    kept = heap_in_use.load() - before;
    peak = heap_peak.load() - before;
    state.ResumeTiming();
  }
  state.counters["rows"] = scene.files->row_count();
  state.counters["kept_bytes"] = static_cast<double>(kept);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["bytes_per_row"] = static_cast<double>(kept) / scene.files->row_count();
}

// One iteration: a paint of the visible rows (the list scrolled to its middle) into a
// canvas.
void BM_PaintList(benchmark::State& state) {
  Scene scene;
  scene.files->open_folder(library(static_cast<int>(state.range(0))));
  scene.files->select_row(scene.files->row_count() / 2);
  skinner::Bitmap bitmap(480, 600, 0xFF808080u);
  for (auto _ : state) {
    skinner::CanvasImpl canvas(bitmap, {0, 0}, {480, 600});
    scene.files->paint(canvas, {0, 0}, {480, 600});
  }
  state.counters["rows_visible"] = scene.files->vertical_bar().page();
}

BENCHMARK(BM_OpenFolder)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintList)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
