// A full repaint of the real main form (headless, 480 x 640 Pocket PC, the shipped default
// skin) in English and in Chinese, over a music folder whose names are in a dozen scripts
// (fallback faces, shaping and bidi on most rows). One iteration is one repaint of the whole
// form, composed and presented on the headless screen.
//
// Usage: [TEXT_BENCH_PNG=PREFIX] bench_text_form_bench [benchmark flags]; needs the program
// folder BUILD/app.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/application.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/call_source/scripted/call_source_scripted.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "platform/launcher/launcher.h"
#include "platform/wave_out/fake/wave_out_fake.h"
#include "player/form_main.h"
#include "skinner/forms/device_screen.h"
#include "skinner/skin/properties.h"

namespace {

namespace fs = std::filesystem;

const std::string app_dir = TUNEWELL_BINARY_DIR "/app";

class NoLauncher final : public platform::Launcher {
 public:
  bool open(const std::string&) override { return true; }
};

const char* const names[] = {"月亮代表我的心 - 邓丽君", "さくらさくら（日本古謡）", "아리랑", "שיר השירים - עופרה חזה",
                             "أم كلثوم - إنت عمري",   "Песня о Родине",        "संगीत - राग यमन", "เพลงไทย",
                             "Café del Mar",          "甜蜜蜜",                "Ωδή στη χαρά"};

// A private home and program folder, the main form on the headless screen.
struct Scene {
  explicit Scene(const std::string& language) {
    char pattern[] = "/tmp/tunewell-text-bench-XXXXXX";
    if (mkdtemp(pattern)) folder = pattern;
    fs::create_directories(folder + "/config");
    fs::create_directories(folder + "/music");
    for (const char* name : names) std::ofstream(folder + "/music/" + name + ".wav") << "RIFF";
    std::ofstream(folder + "/config/Settings.xml")
        << "<Settings><General Language=\"" << app_dir << "/" << language << ".lng\" /><Filelist CurrentFolder=\""
        << folder << "/music\" /></Settings>";
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    unsetenv("TUNEWELL_LOG");
    app = std::make_unique<os::Application>(nullptr, u"TextBench", std::unique_ptr<platform::EventLoop>(loop));
    const skinner::Point size{480, 640};
    auto headless = std::make_unique<platform::DisplayHeadless>(size.x, size.y, loop);
    display = headless.get();
    screen = std::make_unique<skinner::DeviceScreen>(*loop, std::move(headless), skinner::DeviceKind::pocket_pc);
    properties = std::make_unique<skinner::Properties>(liba::utf8_to_utf16(app_dir + "/skins/default/default.skin"),
                                                       size, skinner::DeviceKind::pocket_pc);
    valid = properties->is_valid() && properties->set_language(liba::utf8_to_utf16(app_dir + "/" + language + ".lng"));
    player::FormMainEnvironment environment;
    environment.program_folder = liba::utf8_to_utf16(app_dir);
    environment.config_folder = liba::utf8_to_utf16(folder + "/config");
    environment.output = std::make_unique<platform::WaveOutFake>();
    environment.calls = std::make_unique<platform::CallSourceScripted>();
    environment.launcher = std::make_unique<NoLauncher>();
    environment.seed = [] { return 11u; };
    form = std::make_unique<player::FormMain>(*properties, std::move(environment));
    form->load_settings();
    form->set_active(true);
    loop->run_until_idle();
  }
  ~Scene() {
    form.reset();
    properties.reset();
    screen.reset();
    app.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  std::string folder;
  platform::EventLoopHeadless* loop = new platform::EventLoopHeadless();  // owned by app
  std::unique_ptr<os::Application> app;
  platform::DisplayHeadless* display = nullptr;  // owned by screen
  std::unique_ptr<skinner::DeviceScreen> screen;
  std::unique_ptr<skinner::Properties> properties;
  std::unique_ptr<player::FormMain> form;
  bool valid = false;
};

void FullRepaint(benchmark::State& state, const std::string& language) {
  Scene scene(language);
  if (!scene.valid) {
    state.SkipWithError(("no skin or no " + language + ".lng in " + app_dir).c_str());
    return;
  }
  for (auto _ : state) {
    scene.form->impl().invalidate_all();
    scene.screen->update();
  }
  state.SetLabel(language);
  // TEXT_BENCH_PNG=PREFIX saves what was painted, to look at: PREFIX-LANGUAGE.png.
  if (const char* prefix = getenv("TEXT_BENCH_PNG")) scene.display->save_png(std::string(prefix) + "-" + language + ".png");
}

BENCHMARK_CAPTURE(FullRepaint, english, std::string("English"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRepaint, chinese, std::string("中文"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRepaint, hebrew, std::string("עברית"))->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
