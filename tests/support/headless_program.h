#pragma once
// The whole program without a screen, for the player's tests and the soak: a program
// folder of its own (the shipped skins and help pages of build/app linked in, the language
// files and Equalizer.xml a test wants copied in), a configuration folder for
// Settings.xml, one headless screen on the virtual clock with the shipped default skin,
// and the real main form on it, built as the program's entry builds it.
//
// The event loop (test::HeadlessApplication) must outlive this object. The music folder
// the form opens at its first start is $XDG_MUSIC_DIR: set it before build().
//
// Threads: the test's thread only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/call_source/scripted/call_source_scripted.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "platform/launcher/launcher.h"
#include "platform/wave_out/null/wave_out_null.h"
#include "player/form_main.h"
#include "skinner/forms/device_screen.h"
#include "skinner/skin/properties.h"
#include "tests/support/test_support.h"

namespace test {

// The program folder the build lays out, with the shipped skins, languages and help.
inline const std::string shipped_program_dir = TUNEWELL_BINARY_DIR "/app";

// A launcher that opens nothing and says it did, for forms whose test does not look at it.
class LauncherIgnoring final : public platform::Launcher {
 public:
  bool open(const std::string&) override { return true; }
};

class HeadlessProgram {
 public:
  explicit HeadlessProgram(platform::EventLoopHeadless& loop) : loop_(loop) {
    std::filesystem::create_directory_symlink(shipped_program_dir + "/skins", program.file("skins"));
    std::filesystem::create_directory_symlink(shipped_program_dir + "/help", program.file("help"));
  }
  // The form goes before the skin it was built from, the skin before the screen.
  ~HeadlessProgram() { close(); }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  // Copies a file of the shipped program folder ("English.lng", "Equalizer.xml") in.
  void copy_shipped(const std::string& name) {
    std::filesystem::copy_file(shipped_program_dir + "/" + name, program.file(name));
  }
  // The program folder as the form is told it: UTF-16, no trailing separator.
  std::u16string program_folder() const { return os::strip_trailing_separator(program.wide()); }

  // A new screen of `size` and `device` with the shipped default skin in `language` (a
  // file of the program folder); the form and screen before it go first, as the program
  // has one screen at a time. False (with a test failure) when the skin or the language
  // does not load.
  bool open_screen(skinner::Point size = {240, 320}, skinner::DeviceKind device = skinner::DeviceKind::pocket_pc,
                   const std::string& language = "English.lng") {
    close();
    auto headless = std::make_unique<platform::DisplayHeadless>(size.x, size.y, &loop_);
    display = headless.get();
    screen = std::make_unique<skinner::DeviceScreen>(loop_, std::move(headless), device);
    properties = std::make_unique<skinner::Properties>(
        liba::utf8_to_utf16(shipped_program_dir + "/skins/default/default.skin"), size, device);
    EXPECT_TRUE(properties->is_valid());
    if (!properties->is_valid()) return false;
    const bool language_loaded = properties->set_language(program.wide(language));
    EXPECT_TRUE(language_loaded) << language;
    return language_loaded;
  }

  // A new main form on the screen, as a run of the program: the folders are this object's;
  // what `environment` leaves empty is the null sound output, a scripted (silent) call
  // source, a launcher that opens nothing and a playlist seed of 11; files open before a
  // play command returns unless the test sets `open_wait`. Settings.xml is read,
  // and the form is active with every message handled, as its modal loop would have it.
  player::FormMain& build(player::FormMainEnvironment environment = with_opens_waited()) {
    form.reset();
    environment.program_folder = program_folder();
    environment.config_folder = os::strip_trailing_separator(config.wide());
    if (!environment.output) environment.output = std::make_unique<platform::WaveOutNull>();
    if (!environment.calls) environment.calls = std::make_unique<platform::CallSourceScripted>();
    if (!environment.launcher) environment.launcher = std::make_unique<LauncherIgnoring>();
    if (!environment.seed) environment.seed = [] { return 11u; };
    form = std::make_unique<player::FormMain>(*properties, std::move(environment));
    form->load_settings();
    form->set_active(true);
    loop_.run_until_idle();
    return *form;
  }

  // The environment build() starts from: the program's, except that playing waits for the
  // file to open, as the tests' checks right after a command expect.
  static player::FormMainEnvironment with_opens_waited() {
    player::FormMainEnvironment environment;
    environment.open_wait = player::ChainOpener::wait_always;
    return environment;
  }

  // The form, the skin and the screen go, in that order.
  void close() {
    form.reset();
    properties.reset();
    screen.reset();
    display = nullptr;
  }

  TempDir program;
  TempDir config;
  platform::DisplayHeadless* display = nullptr;  // owned by the screen
  std::unique_ptr<skinner::DeviceScreen> screen;
  std::unique_ptr<skinner::Properties> properties;
  std::unique_ptr<player::FormMain> form;

 private:
  platform::EventLoopHeadless& loop_;
};

}  // namespace test
