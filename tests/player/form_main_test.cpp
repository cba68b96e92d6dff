// The whole program without a screen: the real FormMain on the shipped default skin and
// English texts (build/app), on a headless display and the virtual clock, driven by taps,
// keys and its own timers. Songs are short WAV files; the scripted sound output plays a
// buffer when the test says so; calls come from a scripted call source; the help page and
// the web page go to a recording launcher.
//
// With TUNEWELL_TEST_DUMP set to a folder, the rendering tests write their screens there.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/call_source/ofono/call_source_ofono.h"
#include "platform/call_source/scripted/call_source_scripted.h"
#include "platform/dbus/bus_connection.h"
#include "platform/display/headless/display_headless.h"
#include "audio/play_chain_factory.h"
#include "player/form_about.h"
#include "player/form_main.h"
#include "player/file_uri.h"
#include "player/mpris_bridge.h"
#include "player/status_texts.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "tests/player/player_test_support.h"
#include "tests/skinner/forms/form_test_support.h"
#include "tests/support/headless_application.h"
#include "tests/support/headless_program.h"
#include "tests/support/private_bus.h"

namespace form_main_test {

using player::FormMain;
using player::SoftKey;
using playertest::MusicFolder;
using skinner::DeviceKind;
using skinner::Point;

std::u16string wide(const std::string& text) { return liba::utf8_to_utf16(text); }
std::string narrow(std::u16string_view text) { return liba::utf16_to_utf8(text); }

int letter_key(char letter) { return platform::key::a + (letter - 'a'); }

class Program : public ::testing::Test {
 protected:
  Program() {
    // The program's folder: the shipped English texts and equalizer, and one language file
    // that lacks most keys.
    headless.copy_shipped("English.lng");
    headless.copy_shipped("Equalizer.xml");
    test::write_file(program.file("Partial.lng"), "Menu_Stop Stop it\nMenu_Exit Quit\n");
  }

  // Builds the screen, the skin and the main form, and loads the settings.
  void start(Point size = {240, 320}, DeviceKind device = DeviceKind::pocket_pc) {
    ASSERT_TRUE(headless.open_screen(size, device));
    build();
  }
  // A new main form on the same screen, as a second run of the program.
  void build() {
    player::FormMainEnvironment environment = test::HeadlessProgram::with_opens_waited();
    if (open_wait) environment.open_wait = *open_wait;
    environment.chain_factory = chain_factory;
    auto fake_output = std::make_unique<platform::WaveOutFake>();
    output = fake_output.get();
    environment.output = std::move(fake_output);
    auto scripted = std::make_unique<platform::CallSourceScripted>();
    calls = scripted.get();
    environment.calls = phone_calls ? phone_calls() : std::move(scripted);
    auto recording = std::make_unique<playertest::FakeLauncher>();
    launcher = recording.get();
    environment.launcher = std::move(recording);
    headless.build(std::move(environment));
  }

  void write_settings(const std::string& xml) { test::write_file(config.file("Settings.xml"), xml); }
  std::string settings_file() { return test::read_file(config.file("Settings.xml")); }

  player::PlayerController& controller() { return form->controller(); }
  audio::PlayerPCM& player() { return controller().player(); }
  void play_out() { playertest::play_out(player(), *output); }
  void idle() { app.loop().run_until_idle(); }
  // The status timer's next tick.
  void tick() { app.loop().run_for(200); }

  Point window() const { return form->impl().window().position(); }
  // The screen point of the middle of a row's name.
  Point row_point(std::u16string_view name) {
    for (std::int32_t row = 0; row < form->files().row_count(); ++row) {
      if (form->files().row_at(row).name != name) continue;
      Point position, size;
      form->files().cell_rect(2, row, position, size);
      return window() + position + Point{size.x / 2, size.y / 2};
    }
    ADD_FAILURE() << "no row " << narrow(name);
    return {};
  }
  // Taps the row and chooses the play menu's entry by its letter.
  void play_row(std::u16string_view name, char letter) {
    const Point at = row_point(name);
    formtest::Script script(app.loop());
    script.at(10, [&] { display->key_down(letter_key(letter), static_cast<char32_t>(letter)); });
    display->tap(at.x, at.y);
    idle();
  }
  // Opens the main menu with the right soft key and chooses an entry by its letter.
  void choose_in_menu(char letter) {
    formtest::Script script(app.loop());
    script.at(10, [&] { display->key_down(letter_key(letter), static_cast<char32_t>(letter)); });
    display->key_down(platform::key::soft_right);
    idle();
  }
  std::vector<std::u16string> menu_ids() {
    skinner::MenuEntry menu;
    menu.id = u"Menu";
    EXPECT_TRUE(form->on_menu_popup(menu));
    std::vector<std::u16string> ids;
    for (const skinner::MenuEntry& entry : menu.children) ids.push_back(entry.id);
    return ids;
  }
  const skinner::MenuBar& bar() const { return form->impl().window().menu_bar(); }
  bool shown(SoftKey key) { return form->soft_key(key).is_visible(); }
  std::u16string status() { return form->status_line().text(); }
  bool paused() {
    player().wait_until_idle();
    return output->is_paused();
  }

  test::HeadlessApplication app;
  MusicFolder music;
  test::ScopedEnv music_dir{"XDG_MUSIC_DIR", music.dir().path()};
  test::HeadlessProgram headless{app.loop()};
  test::TempDir& program = headless.program;
  test::TempDir& config = headless.config;
  platform::DisplayHeadless*& display = headless.display;
  std::unique_ptr<skinner::DeviceScreen>& screen = headless.screen;
  std::unique_ptr<skinner::Properties>& properties = headless.properties;
  platform::WaveOutFake* output = nullptr;
  platform::CallSourceScripted* calls = nullptr;
  // When set, how long the next build's play commands wait for a file to open, and what
  // opens it.
  std::optional<std::chrono::milliseconds> open_wait;
  player::ChainOpener::Factory chain_factory;
  // When set, the calls' source of the next build instead of the scripted one.
  std::function<std::unique_ptr<platform::CallSource>()> phone_calls;
  playertest::FakeLauncher* launcher = nullptr;
  std::unique_ptr<FormMain>& form = headless.form;
};

TEST_F(Program, TheFirstStartShowsTheMusicFolderIdleAndWritesTheSettings) {
  music.song("a.wav");
  music.song("b.wav");
  music.song("sub/c.wav");
  start();
  EXPECT_EQ(form->files().current_folder(), music.folder());
  std::vector<std::u16string> rows;
  for (std::int32_t i = 0; i < form->files().row_count(); ++i) rows.push_back(form->files().row_at(i).name);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"...", u"sub", u"a.wav", u"b.wav"}));

  const std::string written = settings_file();
  for (const char* attribute :
       {"Random=\"true\"", "Repeat=\"true\"", "EqualizerOn=\"false\"", "ScreenOff=\"0\"", "Volume=\"1.000000\""})
    EXPECT_NE(written.find(attribute), std::string::npos) << attribute << " in " << written;

  // Idle: the play key, the list at full size, and no timer of the player's armed.
  EXPECT_TRUE(shown(SoftKey::play));
  EXPECT_FALSE(shown(SoftKey::pause));
  EXPECT_FALSE(shown(SoftKey::resume));
  ASSERT_EQ(bar().buttons.size(), 2u);
  EXPECT_EQ(bar().buttons[0].text, u"Play");
  EXPECT_EQ(bar().buttons[1].text, u"Menu");
  EXPECT_FALSE(form->panel_play().is_visible());
  EXPECT_TRUE(form->files().is_enabled());
  EXPECT_EQ(form->status_timer(), 0);
  EXPECT_EQ(form->power_manager().interval(), 0.0);
}

TEST_F(Program, AFolderPlaysFromTheListAndStopsFromTheMenu) {
  const std::u16string a = music.song("a.wav");
  music.song("b.wav");
  start();
  const Point list_size = form->files().size();
  play_row(u"a.wav", 'o');  // "Play the f&older"
  ASSERT_TRUE(controller().is_playing());
  EXPECT_EQ(controller().playlist().files().size(), 2u);
  EXPECT_EQ(controller().playing_path(), a) << "in random order the chosen file comes first";
  EXPECT_TRUE(form->panel_play().is_visible());
  EXPECT_FALSE(form->files().is_enabled());
  EXPECT_LT(form->files().size().y, list_size.y);
  EXPECT_LE(form->files().position().y + form->files().size().y, form->panel_play().position().y);
  EXPECT_TRUE(shown(SoftKey::pause));
  EXPECT_FALSE(shown(SoftKey::play));
  EXPECT_TRUE(form->panel_play().levels_panel().is_focused()) << "the side keys change the volume";
  EXPECT_NE(form->status_timer(), 0);

  player().wait_until_idle();
  tick();
  EXPECT_EQ(status(), u"Playing random of 2");
  EXPECT_EQ(form->panel_play().display_panel().title().text(), u"a.wav");
  EXPECT_EQ(form->panel_play().display_panel().info().text(), u"8kHz 16bit 128kbps");
  EXPECT_EQ(form->panel_play().display_panel().clock().text(),
            player::time_text(controller().reader()->position_seconds(), false));

  choose_in_menu('s');  // "&Stop"
  EXPECT_FALSE(controller().is_playing());
  EXPECT_FALSE(form->panel_play().is_visible());
  EXPECT_TRUE(form->files().is_enabled());
  EXPECT_EQ(form->files().size(), list_size);
  EXPECT_TRUE(form->files().is_focused()) << "the keys walk the list again";
  EXPECT_TRUE(shown(SoftKey::play));
  EXPECT_EQ(form->status_timer(), 0);
  EXPECT_EQ(status(), u"46K") << "the selected file's size again";
  player().wait_until_idle();
  EXPECT_EQ(output->count("reset"), 1) << "the player was stopped";
}

TEST_F(Program, ThePlaylistEndsOrWrapsByRepeat) {
  for (const bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "no repeat");
    MusicFolder songs;
    const std::u16string a = songs.song("a.wav", 0.5), b = songs.song("b.wav", 0.5);
    write_settings(R"(<Settings><Filelist CurrentFolder=")" + narrow(songs.folder()) +
                   R"("/><Playback Random="false" Repeat=")" + (repeat ? "true" : "false") + R"("/></Settings>)");
    if (!form)
      start();
    else
      build();
    form->files().select_path(a);
    form->on_action(u"Play");
    EXPECT_EQ(controller().playing_path(), a);
    play_out();
    tick();
    EXPECT_EQ(controller().playing_path(), b);
    play_out();
    tick();
    EXPECT_EQ(controller().playing_path(), repeat ? a : u"");
    EXPECT_EQ(form->panel_play().is_visible(), repeat);
    EXPECT_EQ(shown(SoftKey::play), !repeat);
  }
}

TEST_F(Program, AnAudiobookResumesInTheNextRunFromTheSettingsWrittenAtExit) {
  const std::u16string a = music.song("book.wav", 10.0);
  start();
  play_row(u"book.wav", 'a');  // "Play as &audiobook"
  ASSERT_TRUE(controller().audiobook());
  player().wait_until_idle();
  const std::int32_t place = controller().reader()->position();
  ASSERT_GT(place, 0);

  // "Exit" keeps the place; the entry saves once more after the loop.
  choose_in_menu('x');
  EXPECT_FALSE(form->impl().window().is_visible());
  form->save_settings();
  const std::string written = settings_file();
  EXPECT_NE(written.find("<Bookmark Path=\"" + narrow(a) + "\" Pos=\"" + std::to_string(place) + "\""),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("SelectedPath=\"" + narrow(a) + "\""), std::string::npos) << written;

  build();
  EXPECT_EQ(form->files().selected_path(), a);
  play_row(u"book.wav", 'a');  // now "Resume &audiobook"
  const std::string played = playertest::first_buffer(player(), *output);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played, music.data_from("book.wav", static_cast<std::size_t>(place), played.size()));
}

TEST_F(Program, TheMainMenuFollowsTheStateAndItsCommandsAreSaved) {
  music.song("a.wav");
  start();
  using Ids = std::vector<std::u16string>;
  EXPECT_EQ(menu_ids(), (Ids{u"RefreshList", u"Random", u"Repeat", u"Equalizer", u"ScreenOff", u"Language", u"Help",
                             u"About", u"Exit"}));
  choose_in_menu('p');  // "Re&peat"
  EXPECT_FALSE(controller().playlist().repeat);
  EXPECT_NE(settings_file().find("Repeat=\"false\""), std::string::npos);

  form->files().select_path(music.folder() + u"/a.wav");
  form->on_action(u"PlaySingle");
  EXPECT_EQ(menu_ids().front(), u"Stop");
  form->on_action(u"ScreenOff_30sec");
  EXPECT_EQ(form->power_manager().interval(), 30.0);
  EXPECT_NE(settings_file().find("ScreenOff=\"2\""), std::string::npos);
  form->on_action(u"ScreenOff_5min");  // not a choice
  EXPECT_EQ(form->power_manager().interval(), 30.0);
  form->on_action(u"Equalizer");
  EXPECT_NE(settings_file().find("EqualizerOn=\"true\""), std::string::npos);
  for (const char16_t* nothing : {u"Cancel", u"", u"#ScreenResolution#", u"Language_"}) form->on_action(nothing);
  EXPECT_TRUE(controller().is_playing());

  // The language submenu: the two files beside the program, English checked.
  skinner::MenuEntry menu;
  menu.id = u"Menu";
  form->on_menu_popup(menu);
  const skinner::MenuEntry& languages = menu.children[5];
  ASSERT_EQ(languages.children.size(), 2u);
  EXPECT_EQ(languages.children[0].text, u"English");
  EXPECT_TRUE(languages.children[0].checked);
  EXPECT_FALSE(languages.children[1].checked);
}

TEST_F(Program, OnASmartphoneTheMenuHasNoScreenOffAndTheFormIsTheCompactOne) {
  music.song("a.wav");
  start({176, 220}, DeviceKind::smartphone);
  const std::vector<std::u16string> ids = menu_ids();
  EXPECT_EQ(std::find(ids.begin(), ids.end(), u"ScreenOff"), ids.end());
  EXPECT_EQ(form->current_size().x, 176);
  EXPECT_EQ(bar().buttons[0].text, u"Play");
  EXPECT_EQ(bar().buttons[1].text, u"Menu");
  choose_in_menu('p');  // "Re&peat" from the right soft key
  EXPECT_FALSE(controller().playlist().repeat);
}

TEST_F(Program, ALanguageWithoutSomeKeysShowsTheKeysThemselves) {
  music.song("a.wav");
  music.song("b.wav");
  start();
  const std::u16string partial = os::strip_trailing_separator(program.wide()) + u"/Partial.lng";
  form->on_action(u"Language_" + partial);
  idle();
  EXPECT_EQ(properties->language_path(), partial);
  EXPECT_NE(settings_file().find("Language=\"" + narrow(partial) + "\""), std::string::npos);
  EXPECT_EQ(bar().buttons[0].text, u":)") << "a soft key without its text";
  form->on_action(u"PickUp");
  while (!form->files().is_root()) form->on_action(u"PickUp");
  EXPECT_EQ(form->folder_caption().text(), u"My_device");

  skinner::MenuEntry menu;
  menu.id = u"Menu";
  form->on_menu_popup(menu);
  EXPECT_EQ(menu.children.front().text, u"Menu_RefreshList");
  EXPECT_EQ(menu.children.back().text, u"Quit");

  form->files().open_folder(music.folder());
  form->files().select_path(music.folder() + u"/a.wav");
  form->on_action(u"PlayFolder");
  tick();
  EXPECT_EQ(status(), u"Status_Random Status_From 2") << "no \"Status_Play\" text: nothing in its place";

  // A language file that cannot be read leaves the language as it was.
  form->on_action(u"Language_/nonexistent/Klingon.lng");
  EXPECT_EQ(properties->language_path(), partial);
  EXPECT_EQ(form->settings().language_path, partial);
}

TEST_F(Program, CallsPauseAndResumeButTheUsersPauseIsKept) {
  music.song("a.wav", 10.0);
  start();
  auto call = [&](bool connected) {
    std::thread([&] {
      const platform::CallInfo info{"Ann", "5551234", platform::CallDirection::incoming};
      EXPECT_TRUE(connected ? calls->connect(info) : calls->disconnect(info));
    }).join();
    idle();
  };
  call(true);  // nothing plays: nothing to pause
  call(false);
  EXPECT_FALSE(controller().is_playing());

  play_row(u"a.wav", 'f');
  call(true);
  EXPECT_TRUE(paused());
  EXPECT_TRUE(shown(SoftKey::resume));
  call(false);
  EXPECT_FALSE(paused());
  EXPECT_TRUE(shown(SoftKey::pause));

  call(true);
  display->key_down(platform::key::soft_left);  // the left soft key is "Resume" now
  idle();
  EXPECT_FALSE(paused());
  form->on_action(u"Pause");
  call(false);
  EXPECT_TRUE(paused()) << "the user's pause outlasts the call";
  EXPECT_TRUE(shown(SoftKey::resume));
}

// The same with a phone's oFono on a private system bus (python-dbusmock): only an answered
// call pauses, its end resumes, and a service that goes in the middle of a call, and
// comes back, leaves the player paused by nobody and usable.
TEST_F(Program, APhonesCallsOnTheSystemBusPauseAndResumeThePlayer) {
  test::PrivateBus daemon(test::PrivateBus::Kind::system);
  if (!daemon.running()) GTEST_SKIP() << "dbus-daemon did not start";
  if (test::run_python("-c", "'import dbusmock'") != 0) GTEST_SKIP() << "no python3-dbusmock";
  const std::string phone = TUNEWELL_SOURCE_DIR "/tests/fixtures/dbus/mock_phone.py";
  test::ChildProcess ofono;
  ASSERT_TRUE(ofono.start({"/usr/bin/python3", phone, "serve", "ofono"}));
  auto bus = platform::BusConnection::open(platform::BusKind::system, app.loop());
  ASSERT_TRUE(bus);
  // The form (and its calls' source) goes before the bus.
  struct FormFirst {
    std::unique_ptr<FormMain>& form;
    ~FormFirst() { form.reset(); }
  } form_first{form};
  music.song("a.wav", 10.0);
  phone_calls = [&] { return std::make_unique<platform::CallSourceOfono>(*bus); };
  start();

  // Serves the bus (for real: the virtual clock stands) until `done`, at most 20 s.
  auto serve_until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      app.loop().serve_watches(20);
      idle();
    }
    return done();
  };
  // Sends the commands to the mock phone; each is seen by the form's source before the next.
  auto phone_says = [&](const std::vector<std::string>& commands) {
    const char* unique = nullptr;
    ASSERT_TRUE(serve_until([&] { return sd_bus_get_unique_name(bus->raw(), &unique) >= 0 && unique; }));
    std::string line = "/usr/bin/python3 " + phone + " run --sync " + unique;
    for (const std::string& c : commands) line += " '" + c + "'";
    std::atomic<bool> finished = false;
    int status = -1;
    std::thread client([&] {
      status = std::system(line.c_str());
      finished = true;
    });
    EXPECT_TRUE(serve_until([&] { return finished.load(); }));
    client.join();
    ASSERT_EQ(status, 0);
    idle();
  };

  phone_says({"ofono-call 1 incoming +1", "ofono-state 1 active"});
  EXPECT_FALSE(controller().is_playing()) << "a call while idle changes nothing";
  phone_says({"ofono-state 1 disconnected", "ofono-remove 1"});
  EXPECT_FALSE(controller().is_playing()) << "nor does its end";

  play_row(u"a.wav", 'f');
  ASSERT_TRUE(controller().is_playing());
  phone_says({"ofono-call 2 incoming +2", "ofono-state 2 disconnected", "ofono-remove 2"});
  EXPECT_FALSE(paused()) << "an unanswered call changes nothing";
  EXPECT_TRUE(shown(SoftKey::pause));

  phone_says({"ofono-call 3 incoming +3", "ofono-state 3 active"});
  EXPECT_TRUE(paused()) << "an answered call pauses";
  EXPECT_TRUE(shown(SoftKey::resume));
  phone_says({"ofono-state 3 disconnected", "ofono-remove 3"});
  EXPECT_FALSE(paused()) << "hanging up resumes";
  EXPECT_TRUE(shown(SoftKey::pause));

  phone_says({"ofono-call 4 incoming +4", "ofono-state 4 active"});
  ASSERT_TRUE(paused());
  ofono.stop();
  EXPECT_TRUE(serve_until([&] { return !controller().paused_by_call(); })) << "the service went: the call ended";
  EXPECT_FALSE(paused());
  ASSERT_TRUE(ofono.start({"/usr/bin/python3", phone, "serve", "ofono"}));
  phone_says({"ofono-call 5 incoming +5", "ofono-state 5 active"});
  EXPECT_TRUE(paused()) << "the service is heard again once back";
  phone_says({"ofono-remove 5"});
  EXPECT_FALSE(paused());
  form->on_action(u"Pause");
  EXPECT_TRUE(paused());
  form->on_action(u"Resume");
  EXPECT_FALSE(paused());
}

TEST_F(Program, FilesAndFoldersThatVanishChangeNothingOrEndPlayback) {
  music.song("a.wav", 0.5);
  music.song("b.wav", 0.5);
  music.song("sub/c.wav");
  start();
  music.remove("a.wav");
  play_row(u"a.wav", 'f');  // gone since the list was read: no playlist holds it
  EXPECT_FALSE(controller().is_playing());

  play_row(u"b.wav", 'o');
  ASSERT_TRUE(controller().is_playing());
  music.remove("b.wav");
  form->on_action(u"Repeat");
  play_out();
  tick();
  EXPECT_FALSE(controller().is_playing()) << "the vanished file ends playback";

  music.remove("sub");
  const Point sub = row_point(u"sub");
  display->tap(sub.x, sub.y);
  idle();
  EXPECT_TRUE(form->files().is_root());

  // A stored folder that is gone opens the root.
  write_settings(
      R"(<Settings><Filelist CurrentFolder="/no/such/folder" SelectedPath="/no/such/folder/x.mp3"/></Settings>)");
  build();
  EXPECT_TRUE(form->files().is_root());
}

TEST_F(Program, HostileSettingsGiveDefaultsAndAreKeptAside) {
  music.song("a.wav");
  write_settings(R"(<Settings><General Language="/nonexistent/x.lng"/><Filelist CurrentFolder=")" +
                 narrow(music.folder()) +
                 R"("/><Sound Volume="7" EqualizerOn="yes"/><Playback ScreenOff="7" Random="maybe"/>)"
                 R"(<Bookmarks><Bookmark Path="" Pos="5"/><Bookmark Path="/x.mp3" Pos="-3"/></Bookmarks></Settings>)");
  start();
  EXPECT_EQ(properties->language_path(), program.wide("English.lng"));
  EXPECT_EQ(form->panel_play().levels_panel().volume().value(), 1.0);
  EXPECT_EQ(player().volume(), 1.0);
  EXPECT_FALSE(form->settings().equalizer_on);
  EXPECT_EQ(form->settings().screen_off, 7);
  EXPECT_TRUE(controller().playlist().random);
  EXPECT_TRUE(form->settings().bookmarks.entries().empty());
  EXPECT_EQ(form->files().current_folder(), music.folder());

  // Not XML at all: defaults, and the file is kept aside before it is replaced.
  write_settings(std::string("\0\xFF<<Settings", 12));
  build();
  EXPECT_TRUE(test::file_exists(config.file("Settings.xml.bad")));
  EXPECT_NE(settings_file().find("<Settings>"), std::string::npos);
}

TEST_F(Program, APathHandedOverPlaysAndAMissingOneChangesNothing) {
  music.song("album/a.wav");
  const std::u16string b = music.song("album/b.wav");
  music.song("album/cd2/c.wav");
  start();
  form->open_path(music.folder("album"));
  EXPECT_EQ(controller().playlist().files().size(), 3u) << "a folder plays with its subfolders";
  EXPECT_TRUE(controller().is_playing());

  form->open_path(music.folder() + u"/missing.wav");
  EXPECT_EQ(controller().playlist().files().size(), 3u);

  form->on_copy_data(b);
  EXPECT_EQ(controller().playing_path(), b);
  EXPECT_EQ(controller().playlist().files().size(), 2u) << "a file plays with its folder";
  EXPECT_EQ(form->files().selected_path(), b);
}

TEST_F(Program, TheKeysAndButtonsOfThePlayPanel) {
  const std::u16string a = music.song("a.wav", 10.0), b = music.song("b.wav", 10.0);
  write_settings(R"(<Settings><Playback Random="false"/></Settings>)");
  start();
  play_row(u"a.wav", 'o');
  player().wait_until_idle();
  tick();
  auto key = [&](int code) {
    display->key_down(code);
    display->key_up(code);
    idle();
  };

  // The levels panel has the focus: Left lowers the volume by a tenth.
  key(platform::key::left);
  EXPECT_NEAR(form->panel_play().levels_panel().volume().value(), 0.9, 1e-9);
  EXPECT_NEAR(player().volume(), 0.9, 1e-9);
  EXPECT_TRUE(form->panel_play().levels_panel().volume_mark().checked());
  for (int i = 0; i < 12; ++i) key(platform::key::left);
  EXPECT_EQ(player().volume(), 0.0);
  EXPECT_FALSE(form->panel_play().levels_panel().volume_mark().checked());
  key(platform::key::right);
  EXPECT_NEAR(player().volume(), 0.1, 1e-9);

  // The display panel: Right plays the next file, Left the one before, Return switches
  // the clock.
  form->panel_play().display_panel().take_focus();
  key(platform::key::right);
  EXPECT_EQ(controller().playing_path(), b);
  key(platform::key::left);
  EXPECT_EQ(controller().playing_path(), a);
  key(platform::key::enter);
  EXPECT_FALSE(controller().elapsed_mode());
  key(platform::key::enter);
  player().wait_until_idle();
  tick();

  // The position panel: Left presses and releases its back button, a tenth back.
  form->panel_play().position_panel().take_focus();
  form->panel_play().position_panel().bar().set_value(0.5);
  key(platform::key::left);
  EXPECT_NEAR(form->panel_play().position_panel().bar().value(), 0.4, 1e-9);

  // A tap on the clock shows the time left; a tap on the right button seeks a tenth on.
  auto tap = [&](skinner::Control& control) {
    Point at = window() + control.position() + Point{control.size().x / 2, control.size().y / 2};
    display->tap(at.x, at.y);
    idle();
  };
  tap(form->panel_play().display_panel().clock());
  tick();
  EXPECT_EQ(form->panel_play().display_panel().clock().text().substr(0, 1), u"-");
  audio::FileReader& reader = *controller().reader();
  const double before = form->panel_play().position_panel().bar().value();
  tap(form->panel_play().position_panel().forward());
  EXPECT_NEAR(form->panel_play().position_panel().bar().value(), before + 0.1, 1e-9);
  EXPECT_NEAR(static_cast<double>(reader.position()) / reader.length(), before + 0.1, 1e-3);
}

// Opens files as the program does, except that a file put on hold does not finish opening
// until the test lets it through, as one on a slow card or network share would.
class SlowDisk {
 public:
  player::ChainOpener::Factory factory() {
    return [state = state_](std::u16string_view path) {
      ++state->opens;
      std::unique_lock lock(state->mutex);
      if (path == state->held) state->released.wait(lock, [&] { return state->open; });
      lock.unlock();
      return audio::create_play_chain(path);
    };
  }
  void hold(std::u16string path) {
    std::lock_guard lock(state_->mutex);
    state_->held = std::move(path);
    state_->open = false;
  }
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->released.notify_all();
  }
  ~SlowDisk() { release(); }
  // Opens begun so far.
  int opens() const { return state_->opens; }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable released;
    std::u16string held;
    bool open = true;
    std::atomic<int> opens{0};
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class SlowOpen : public Program {
 protected:
  SlowOpen() {
    open_wait = std::chrono::milliseconds(50);
    chain_factory = disk.factory();
  }
  // Ticks the status timer until no file is opening (in real time: the open runs on a
  // thread of its own).
  void wait_for_open() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (controller().is_opening() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      tick();
    }
    EXPECT_FALSE(controller().is_opening());
  }
  void key(int code) {
    display->key_down(code);
    display->key_up(code);
    idle();
  }

  SlowDisk disk;
};

// A file that takes long to open does not hold the window: the file before plays on, the
// keys work and the screen is painted, and the new file plays once it is open.
TEST_F(SlowOpen, TheWindowAnswersWhileAFileOpensAndTheFilePlaysOnceOpen) {
  const std::u16string a = music.song("a.wav", 10.0), b = music.song("b.wav", 10.0);
  write_settings(R"(<Settings><Playback Random="false"/></Settings>)");
  start();
  play_row(u"a.wav", 'o');
  wait_for_open();
  ASSERT_EQ(controller().playing_path(), a);

  disk.hold(b);
  form->panel_play().display_panel().take_focus();
  key(platform::key::right);
  EXPECT_TRUE(controller().is_opening());
  EXPECT_EQ(controller().playing_path(), a) << "the file before plays on meanwhile";
  EXPECT_EQ(form->files().selected_path(), b) << "the list shows the file asked for at once";

  const int presents = display->presents();
  form->panel_play().levels_panel().take_focus();
  key(platform::key::left);
  EXPECT_NEAR(player().volume(), 0.9, 1e-9) << "keys are answered";
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_GT(display->presents(), presents) << "the screen is painted";
  EXPECT_TRUE(controller().is_opening());
  // What is done meanwhile acts on the file still playing and ends with it.
  form->on_action(u"Pause");
  EXPECT_TRUE(shown(SoftKey::resume));
  form->on_action(u"Language_" + program.wide("English.lng"));  // selects the playing row again
  EXPECT_EQ(form->files().selected_path(), a);

  disk.release();
  wait_for_open();
  EXPECT_EQ(controller().playing_path(), b);
  EXPECT_EQ(form->panel_play().display_panel().title().text(), u"b.wav");
  EXPECT_TRUE(shown(SoftKey::pause)) << "the new file plays";
  EXPECT_EQ(form->files().selected_path(), b);
  const std::string played = playertest::first_buffer(player(), *output);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played, music.data_from("b.wav", 0, played.size()));
}

// A command given while a file opens wins: a skip past it plays the next file, a stop
// ends playback; the file that opens late is never played.
TEST_F(SlowOpen, ACommandGivenWhileAFileOpensWinsOverIt) {
  const std::u16string a = music.song("a.wav", 10.0), b = music.song("b.wav", 10.0), c = music.song("c.wav", 10.0);
  write_settings(R"(<Settings><Playback Random="false"/></Settings>)");
  start();
  play_row(u"a.wav", 'o');
  wait_for_open();
  form->panel_play().display_panel().take_focus();

  disk.hold(b);
  key(platform::key::right);
  ASSERT_TRUE(controller().is_opening());
  key(platform::key::right);
  wait_for_open();
  EXPECT_EQ(controller().playing_path(), c);
  disk.release();
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(controller().playing_path(), c) << "the file skipped past stays skipped";

  disk.hold(a);
  form->on_action(u"DisplayRight");  // past the end of the list, with repeat, to a
  form->on_action(u"Stop");
  EXPECT_FALSE(controller().is_opening());
  EXPECT_FALSE(controller().is_playing());
  EXPECT_TRUE(shown(SoftKey::play));
  EXPECT_EQ(form->status_timer(), 0);
  disk.release();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_FALSE(controller().is_playing()) << "a stopped open never plays";

  // Started from idle, the panel names the file being opened, not the one played last.
  disk.hold(b);
  const int opens = disk.opens() + 1;
  play_row(u"b.wav", 'o');
  ASSERT_TRUE(controller().is_opening());
  EXPECT_TRUE(form->panel_play().is_visible());
  EXPECT_EQ(form->panel_play().display_panel().title().text(), u"b.wav");
  EXPECT_EQ(form->panel_play().display_panel().clock().text(), player::clock_text(true, 0.0, 0.0));
  if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP")) {
    idle();
    EXPECT_TRUE(display->save_png(std::string(dir) + "/opening-240x320.png"));
  }
  while (disk.opens() < opens) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  key(platform::key::media_play_pause);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(disk.opens(), opens) << "play while it opens does not start it again";
  choose_in_menu('s');  // "&Stop" cancels it
  EXPECT_FALSE(controller().is_opening());
  EXPECT_FALSE(form->panel_play().is_visible());
  disk.release();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_FALSE(controller().is_playing());
}

// The keyboard's media keys run the play panel's commands.
TEST_F(Program, TheMediaKeysRunThePlayCommands) {
  const std::u16string a = music.song("a.wav", 10.0), b = music.song("b.wav", 10.0);
  write_settings(R"(<Settings><Playback Random="false"/></Settings>)");
  start();
  form->files().select_path(a);
  auto key = [&](int code) {
    display->key_down(code);
    display->key_up(code);
    idle();
  };
  key(platform::key::media_play_pause);
  ASSERT_TRUE(controller().is_playing()) << "idle, play/pause plays the selected row";
  EXPECT_EQ(controller().playing_path(), a);
  key(platform::key::media_play_pause);
  EXPECT_TRUE(controller().user_paused());
  EXPECT_TRUE(shown(SoftKey::resume));
  key(platform::key::media_play_pause);
  EXPECT_FALSE(controller().user_paused());
  key(platform::key::media_next);
  EXPECT_EQ(controller().playing_path(), b);
  key(platform::key::media_previous);
  EXPECT_EQ(controller().playing_path(), a);
  key(platform::key::media_stop);
  EXPECT_FALSE(controller().is_playing());
  EXPECT_TRUE(shown(SoftKey::play));
}

// A menu open over the form does not swallow the media keys: they run the form's commands
// and the menu stays open.
TEST_F(Program, TheMediaKeysReachTheFormWhileAMenuIsOpen) {
  const std::u16string a = music.song("a.wav", 10.0);
  start();
  form->files().select_path(a);
  bool menu_was_open = false;
  formtest::Script script(app.loop());
  script.at(10, [&] {
    menu_was_open = screen->overlay() != nullptr;
    display->key_down(platform::key::media_play_pause);
  });
  script.at(20, [&] { display->key_down(platform::key::media_play_pause); });
  script.at(30, [&] {
    EXPECT_NE(screen->overlay(), nullptr) << "the menu is still open";
    display->key_down(platform::key::escape);
  });
  display->key_down(platform::key::soft_right);
  idle();
  EXPECT_TRUE(menu_was_open);
  ASSERT_TRUE(controller().is_playing()) << "play/pause played the selected row under the menu";
  EXPECT_TRUE(controller().user_paused()) << "and paused it at the second press";
  EXPECT_EQ(screen->overlay(), nullptr);
}

// The desktop's media-player calls take the form's own paths: the bars move, the soft
// keys follow, and a URI that names no file plays nothing.
TEST_F(Program, MediaPlayerCallsRunTheFormsCommands) {
  const std::u16string a = music.song("a.wav", 10.0), b = music.song("b b%.wav", 10.0);
  write_settings(R"(<Settings><Playback Random="false"/></Settings>)");
  start();
  player::MprisBridge bridge(*form);
  using Status = platform::MprisState::Status;

  platform::MprisState idle_state = bridge.mpris_state();
  EXPECT_EQ(idle_state.status, Status::stopped);
  EXPECT_TRUE(idle_state.can_play);
  EXPECT_FALSE(idle_state.can_pause || idle_state.can_seek || idle_state.can_go_next);
  EXPECT_TRUE(idle_state.track_id.empty());

  std::string error;
  for (const std::string& bad : {std::string("http://example.com/a.wav"), std::string("file://elsewhere/a.wav"),
                                "file://" + os::native_path(music.dir().wide()) + "/missing.wav",
                                "file://" + os::native_path(music.dir().wide()), std::string("file:///a%00b"),
                                std::string("not a uri")}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(bridge.mpris_open_uri(bad, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(controller().is_playing());
  }

  ASSERT_TRUE(bridge.mpris_open_uri(player::file_uri_from_path(b), &error)) << error;
  ASSERT_TRUE(controller().is_playing());
  EXPECT_EQ(controller().playing_path(), b);
  platform::MprisState playing = bridge.mpris_state();
  EXPECT_EQ(playing.status, Status::playing);
  EXPECT_EQ(playing.url, player::file_uri_from_path(b));
  EXPECT_NE(playing.url.find("b%20b%25.wav"), std::string::npos) << playing.url;
  EXPECT_EQ(playing.title, "b b%.wav");
  EXPECT_NEAR(static_cast<double>(playing.length_us), 10e6, 1e3);
  EXPECT_TRUE(playing.can_pause && playing.can_seek && playing.can_go_next && playing.can_go_previous);

  bridge.mpris_pause();
  EXPECT_TRUE(controller().user_paused());
  EXPECT_TRUE(shown(SoftKey::resume));
  EXPECT_EQ(bridge.mpris_state().status, Status::paused);
  EXPECT_FALSE(bridge.mpris_state().can_pause);
  bridge.mpris_play();
  EXPECT_FALSE(controller().user_paused());

  bridge.mpris_set_volume(0.25);
  EXPECT_NEAR(form->panel_play().levels_panel().volume().value(), 0.25, 1e-9);
  EXPECT_NEAR(player().volume(), 0.25, 1e-9);
  EXPECT_NEAR(bridge.mpris_state().volume, 0.25, 1e-9);

  bridge.mpris_set_position(5000000);
  EXPECT_NEAR(static_cast<double>(bridge.mpris_position_us()), 5e6, 2e4);

  const std::string first_track = bridge.mpris_state().track_id;
  bridge.mpris_previous();
  EXPECT_EQ(controller().playing_path(), a);
  EXPECT_NE(bridge.mpris_state().track_id, first_track) << "each file has a track id of its own";
  bridge.mpris_stop();
  EXPECT_FALSE(controller().is_playing());
  idle_state.volume = 0.25;
  EXPECT_TRUE(bridge.mpris_state() == idle_state);
}

// On a private session bus, what a desktop client sees of the real form: the change
// signals carry only what changed and only when it changed (status ticks that move the
// position announce nothing), the Can* flags follow the state, and a seek by the user is
// announced with Seeked.
TEST_F(Program, TheDesktopSeesOnlyRealChangesAndTheUsersSeeks) {
  test::PrivateBus daemon(test::PrivateBus::Kind::session);
  if (!daemon.running()) GTEST_SKIP() << "dbus-daemon did not start";
  music.song("a.wav", 10.0);
  start();
  auto bus = platform::BusConnection::open(platform::BusKind::session, app.loop());
  auto watcher = platform::BusConnection::open(platform::BusKind::session, app.loop());
  ASSERT_TRUE(bus && watcher);
  auto bridge = std::make_unique<player::MprisBridge>(*form);
  std::string error;
  ASSERT_TRUE(bridge->start(*bus, &error)) << error;
  // "Seeked" or "PropertiesChanged Name=value ..." (booleans and strings shown).
  std::vector<std::string> seen;
  auto describe = [](sd_bus_message* m) {
    std::string text = sd_bus_message_get_member(m);
    const char* interface = nullptr;
    if (text != "PropertiesChanged" || sd_bus_message_read(m, "s", &interface) <= 0) return text;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* name = nullptr;
      const char* contents = nullptr;
      sd_bus_message_read(m, "s", &name);
      sd_bus_message_peek_type(m, nullptr, &contents);
      text += std::string(" ") + name;
      if (std::string(contents) == "b" || std::string(contents) == "s") {
        sd_bus_message_enter_container(m, 'v', contents);
        if (std::string(contents) == "b") {
          int b = 0;
          sd_bus_message_read(m, "b", &b);
          text += b ? "=true" : "=false";
        } else {
          const char* v = nullptr;
          sd_bus_message_read(m, "s", &v);
          text += std::string("=") + v;
        }
        sd_bus_message_exit_container(m);
      } else {
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    return text;
  };
  struct Recorder {
    std::vector<std::string>* seen;
    std::function<std::string(sd_bus_message*)> describe;
  } recorder{&seen, describe};
  sd_bus_slot* slot = nullptr;
  ASSERT_GE(sd_bus_match_signal_async(
                watcher->raw(), &slot, nullptr, "/org/mpris/MediaPlayer2", nullptr, nullptr,
                [](sd_bus_message* m, void* r, sd_bus_error*) -> int {
                  auto* rec = static_cast<Recorder*>(r);
                  rec->seen->push_back(rec->describe(m));
                  return 0;
                },
                nullptr, &recorder),
            0);
  struct SlotFirst {
    sd_bus_slot* slot;
    std::unique_ptr<player::MprisBridge>& bridge;
    ~SlotFirst() {
      sd_bus_slot_unref(slot);
      bridge.reset();
    }
  } slot_first{slot, bridge};
  // Serves both connections for real (the virtual clock stands) for ms.
  auto serve = [&](int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      app.loop().serve_watches(10);
      idle();
    }
  };
  serve(300);  // the match and the name reach the bus
  seen.clear();

  play_row(u"a.wav", 'f');
  serve(200);
  ASSERT_EQ(seen.size(), 1u);
  for (const char* part : {"PlaybackStatus=Playing", "Metadata", "CanPause=true", "CanGoNext=true",
                           "CanGoPrevious=true", "CanSeek=true"})
    EXPECT_NE(seen[0].find(part), std::string::npos) << part << " in " << seen[0];
  EXPECT_EQ(seen[0].find("CanPlay"), std::string::npos) << "CanPlay was true already: " << seen[0];

  seen.clear();
  for (int i = 0; i < 5; ++i) tick();  // the clock and the bar move; nothing a client caches
  serve(200);
  EXPECT_EQ(seen, std::vector<std::string>{});

  const Point at = window() + form->panel_play().position_panel().forward().position() +
                   Point{form->panel_play().position_panel().forward().size().x / 2,
                         form->panel_play().position_panel().forward().size().y / 2};
  display->tap(at.x, at.y);
  idle();
  serve(200);
  EXPECT_EQ(seen, std::vector<std::string>{"Seeked"}) << "the user's seek";

  seen.clear();
  form->on_action(u"Pause");
  serve(200);
  EXPECT_EQ(seen, std::vector<std::string>{"PropertiesChanged PlaybackStatus=Paused CanPause=false"});
  seen.clear();
  form->on_action(u"Stop");
  serve(200);
  ASSERT_EQ(seen.size(), 1u);
  for (const char* part : {"PlaybackStatus=Stopped", "Metadata", "CanGoNext=false", "CanSeek=false"})
    EXPECT_NE(seen[0].find(part), std::string::npos) << part << " in " << seen[0];
  EXPECT_EQ(seen[0].find("CanPause"), std::string::npos) << "CanPause was false already: " << seen[0];
}

TEST_F(Program, HelpAndAboutOpenWithTheLauncherAndLeaveTheFormAsItWas) {
  start();
  form->on_action(u"Help");
  ASSERT_EQ(launcher->opened.size(), 1u);
  EXPECT_EQ(launcher->opened[0], program.file("help/English.html"));

  formtest::Script script(app.loop());
  std::u16string product;
  script.at(10, [&] {
    auto* about = dynamic_cast<dialogs::FormAbout*>(skinner::Form::modal_form());
    ASSERT_NE(about, nullptr);
    product = about->product().text();
    screen->update();
    if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP")) {
      EXPECT_TRUE(display->save_png(std::string(dir) + "/about-240x320.png"));
    }
    about->web_button().set_pressed(true);
    about->web_button().set_pressed(false);
    about->close();
  });
  form->on_action(u"About");
  idle();
  EXPECT_EQ(product, u"Tunewell 1.00");
  ASSERT_EQ(launcher->opened.size(), 2u);
  EXPECT_EQ(launcher->opened[1], "https://www.tarvik.com/");
  EXPECT_EQ(skinner::Form::modal_form(), nullptr);
  EXPECT_EQ(properties->language_path(), program.wide("English.lng"));

  // A language that points the help or the web page elsewhere opens nothing.
  test::write_file(program.file("Hostile.lng"),
                   "Help_link ../../../../etc/passwd\nTarvik_URL file:///home/user/evil.desktop\n");
  form->on_action(u"Language_" + program.wide("Hostile.lng"));
  form->on_action(u"Help");
  script.at(10, [&] {
    auto* about = dynamic_cast<dialogs::FormAbout*>(skinner::Form::modal_form());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->web_button().text(), u"About_Website") << "the About form speaks the main form's language";
    about->web_button().set_pressed(true);
    about->web_button().set_pressed(false);
    about->close();
  });
  form->on_action(u"About");
  idle();
  EXPECT_EQ(launcher->opened.size(), 2u);
}

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreOpened) {
  const struct {
    const char16_t* text;
    bool open;
  } cases[] = {{u"https://www.tarvik.com/", true},
               {u"HTTP://example.org", true},
               {u"https://", false},
               {u"file:///etc/passwd", false},
               {u"javascript:alert(1)", false},
               {u"https://a b", false},
               {u"-https://x", false},
               {u"", false}};
  for (const auto& c : cases) EXPECT_EQ(dialogs::is_web_address(c.text), c.open) << narrow(c.text);
}

// The form idle and playing on a Pocket PC and on a Smartphone, checked for controls that
// leave the form or cover each other; written as PNGs with TUNEWELL_TEST_DUMP.
TEST_F(Program, TheFormLaysOutIdleAndPlayingOnEachDevice) {
  const struct {
    const char* name;
    Point size;
    DeviceKind device;
  } cases[] = {{"pocketpc-480x640", {480, 640}, DeviceKind::pocket_pc},
               {"smartphone-176x220", {176, 220}, DeviceKind::smartphone}};
  music.song("01 Morning.wav", 10.0);
  music.song("02 A title far too long for any list on a small screen.wav");
  music.song("Albums/x.wav");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.size, c.device);
    for (const bool playing : {false, true}) {
      if (playing) {
        form->files().select_path(music.folder() + u"/01 Morning.wav");
        form->on_action(u"PlaySingle");
        player().wait_until_idle();
        output->complete_one();  // the level bars show what was played
        player().wait_until_idle();
        tick();
      }
      screen->update();
      const char* dir = std::getenv("TUNEWELL_TEST_DUMP");
      const std::string name = std::string(dir ? dir : "") + "/main-" + c.name + (playing ? "-playing" : "-idle");
      if (dir) {
        EXPECT_TRUE(display->save_png(name + ".png"));
      }
      // The main menu over it.
      formtest::Script script(app.loop());
      bool opened = false;
      script.at(10, [&] {
        opened = screen->overlay() != nullptr;
        screen->update();
        if (dir) {
          EXPECT_TRUE(display->save_png(name + "-menu.png"));
        }
        display->key_down(platform::key::escape);
      });
      display->key_down(platform::key::soft_right);
      idle();
      EXPECT_TRUE(opened);
      const Point area = form->current_size();
      std::vector<skinner::Control*> shown;
      for (skinner::Control* control :
           {static_cast<skinner::Control*>(&form->folder_caption()), static_cast<skinner::Control*>(&form->files()),
            static_cast<skinner::Control*>(&form->panel_play()), static_cast<skinner::Control*>(&form->status_line())})
        if (control->is_shown()) shown.push_back(control);
      EXPECT_EQ(shown.size(), playing ? 4u : 3u);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const Point p = shown[i]->position(), s = shown[i]->size();
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + s.x <= area.x && p.y + s.y <= area.y) << narrow(shown[i]->id());
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          const Point q = shown[j]->position(), t = shown[j]->size();
          EXPECT_TRUE(p.x + s.x <= q.x || q.x + t.x <= p.x || p.y + s.y <= q.y || q.y + t.y <= p.y)
              << narrow(shown[i]->id()) << " covers " << narrow(shown[j]->id());
        }
      }
    }
  }
}

}  // namespace form_main_test
