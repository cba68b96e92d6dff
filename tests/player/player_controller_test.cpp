// The player controller's rules without a window: a recording view stands for the main
// form (its bars report values back as the real ones do) and the scripted sound output
// plays only when the test says so. Songs are short WAV files whose samples count up, so
// the bytes played show where a file started.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_info.h"
#include "foundation/paths.h"
#include "player/player_controller.h"
#include "player/player_view.h"
#include "player/settings.h"
#include "tests/player/player_test_support.h"

namespace player_controller_test {

using player::FileKind;
using player::FileRow;
using player::PlayerController;
using player::SoftKey;
using player::StatusView;
using playertest::MusicFolder;
using playertest::narrow;
using Paths = std::vector<std::u16string>;

// The main form as the controller sees it, recorded.
class FakeView final : public player::PlayerView {
 public:
  // The folder returned here is the one a test set through command(), or the one
  // browser_open_folder last chose.
  std::u16string browser_folder() override { return folder; }
  FileRow browser_selected_row() override { return selected; }
  void browser_open_folder(std::u16string_view path) override {
    opened.emplace_back(path);
    // A directory is kept without its trailing separator; any other path sends the recorded
    // browser to "/".
    folder = os::FileInfo(path).is_directory() ? os::strip_trailing_separator(path) : u"/";
  }
  void browser_select(std::u16string_view path) override { highlighted = path; }
  void browser_refresh() override { ++refreshes; }
  void show_playing(bool on) override { playing = on; }
  void show_soft_key(SoftKey shown) override { key = shown; }
  // Keeps the previous status so it can tell which bar values changed in this call.
  void show_status(const StatusView& shown) override {
    const StatusView old = status;
    status = shown;
    // The bars report a value set by code, as ControlProgress does.
    if (bars && shown.volume != old.volume) bars->on_volume_bar(shown.volume);
    // Echoing changed bar values back into the controller reproduces the real form. This lets a
    // test check that a refresh moving the bar does not seek.
    if (bars && shown.position != old.position) bars->on_position_bar(shown.position);
  }
  void show_volume_on(bool on) override { volume_on = on; }
  void show_selected_size() override { ++size_shown; }
  void set_screen_off_interval(double seconds) override { interval = seconds; }
  void restart_screen_off_count() override { ++restarts; }
  void run_status_timer(bool run) override { timer = run; }
  void save_settings() override { ++saves; }

  std::u16string folder;
  FileRow selected;
  Paths opened;
  std::u16string highlighted;
  int refreshes = 0;
  bool playing = false;
  // Starts at play, the key an idle controller shows, so a command that starts nothing leaves it
  // unchanged.
  SoftKey key = SoftKey::play;
  StatusView status;
  bool volume_on = false;
  // The controller sets no negative interval in these tests, so -1 shows whether
  // set_screen_off_interval was called at all.
  double interval = -1.0;
  int restarts = 0;
  bool timer = false;
  int saves = 0;
  int size_shown = 0;
  // Stays null until the fixture wires it up after construction, so status shown while the
  // controller is being built is not echoed.
  PlayerController* bars = nullptr;
};

// Supplies only the status-line words. Any other key falls back to the text the controller passes,
// which is how menu and status captions stay untranslated.
const std::map<std::u16string, std::u16string> english = {
    {u"Status_Play", u"Play"}, {u"Status_Random", u"Random"}, {u"Status_Repeat", u"Repeat"}, {u"Status_From", u"from"}};

std::u16string translate(std::u16string_view key, std::u16string_view fallback) {
  const auto it = english.find(std::u16string(key));
  // A missing key returns the fallback unchanged, so an incomplete table never yields an empty
  // caption.
  return it == english.end() ? std::u16string(fallback) : it->second;
}

// Records whether the controller holds the system awake.
struct FakeIdleInhibitor final : platform::IdleInhibitor {
  void hold() override { holding = true; }
  // Release only clears the flag, so holding reflects the last call, not a count of holds.
  void release() override { holding = false; }
  bool held() const override { return holding; }
  bool holding = false;
};

class Controller : public ::testing::Test {
 protected:
  // Random and repeat are cleared before the controller reads the settings, so every test starts
  // with an ordered playlist without repeat.
  Controller() {
    settings.random = false;
    settings.repeat = false;
    auto fake = std::make_unique<platform::WaveOutFake>();
    // Keeps a plain pointer before ownership moves into the controller. It stays valid while the
    // controller lives.
    output = fake.get();
    controller = std::make_unique<PlayerController>(
        view, settings, translate, std::move(fake), [] { return 7u; },
        player::EqualizerFolders{config.wide(), config.wide()});
    // Set only after construction, because the controller's address is not known before
    // make_unique returns.
    view.bars = controller.get();
    controller->set_idle_inhibitor(&idle);
    controller->apply_equalizer(false);
    // Setup may already have saved the settings; resetting the count lets each test see only its
    // own saves.
    view.saves = 0;
  }

  FileRow row(std::u16string path, FileKind kind) { return FileRow{std::move(path), {}, {}, kind}; }
  // The browser shows `folder` and the command is given on `selected`.
  void command(std::u16string_view name, const FileRow& selected, const std::u16string& folder) {
    view.folder = folder;
    view.selected = selected;
    // The view is set before start_play, because the controller asks the view for its folder and
    // selected row while building the playlist.
    controller->start_play(name, selected);
  }
  audio::PlayerPCM& player() { return controller->player(); }
  void play_out() { playertest::play_out(player(), *output); }
  std::string first_buffer() { return playertest::first_buffer(player(), *output); }
  Paths files() const { return controller->playlist().files(); }

  test::TempDir config;
  MusicFolder music;
  player::Settings settings;
  FakeView view;
  platform::WaveOutFake* output = nullptr;
  FakeIdleInhibitor idle;
  // Declared last, so it is destroyed first, before the view, settings, output owner and inhibitor
  // it was given.
  std::unique_ptr<PlayerController> controller;
};

TEST_F(Controller, EachPlayCommandBuildsItsPlaylistAndStartsItsFile) {
  const std::u16string a = music.song("m/a.wav"), b = music.song("m/b.wav"), c = music.song("m/sub/c.wav");
  const std::u16string d = music.song("m/nested/deep/d.wav");
  const std::u16string m = music.folder("m"), nested = music.folder("m/nested");
  struct Case {
    const char* name;
    std::u16string command;
    FileRow selected;
    Paths playlist;
    std::u16string first;
    bool single, audiobook;
  };
  // Play and PlaySubfolder take a folder's own files first, then its subfolders by name, so
  // nested/deep/d precedes sub/c. PlayFolder stops at the folder's own files.
  const Case cases[] = {
      {"Play on a folder: with its subfolders", u"Play", row(m, FileKind::folder), {a, b, d, c}, a, false, false},
      {"PlayFolder on a folder: its own files", u"PlayFolder", row(m, FileKind::folder), {a, b}, a, false, false},
      {"PlaySubfolder on a folder", u"PlaySubfolder", row(m, FileKind::folder), {a, b, d, c}, a, false, false},
      {"Play on the up row: the browser's folder", u"Play", row(u"/", FileKind::up), {a, b, d, c}, a, false, false},
      {"Play on a file: its folder from it", u"Play", row(b, FileKind::file), {a, b}, b, false, false},
      {"PlaySubfolder on a file", u"PlaySubfolder", row(b, FileKind::file), {a, b, d, c}, b, false, false},
      {"PlaySingle on a file", u"PlaySingle", row(b, FileKind::file), {a, b}, b, true, false},
      {"PlayAudiobook on a file", u"PlayAudiobook", row(a, FileKind::file), {a, b}, a, false, true},
      {"Play on a folder with files only below", u"Play", row(nested, FileKind::folder), {d}, d, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stopping first keeps one case's playlist and mode from leaking into the next.
    controller->stop_playback();
    command(c.command, c.selected, m);
    EXPECT_EQ(files(), c.playlist);
    EXPECT_EQ(controller->playing_path(), c.first);
    EXPECT_EQ(controller->playlist().current_path(), c.first);
    EXPECT_EQ(controller->single(), c.single);
    EXPECT_EQ(controller->audiobook(), c.audiobook);
    EXPECT_TRUE(view.playing);
    EXPECT_EQ(view.key, SoftKey::pause);
    EXPECT_TRUE(view.timer);
    EXPECT_EQ(view.highlighted, c.first);
    // For a = ".../m/a.wav", rfind cuts at the last '/' to give ".../m", the folder the browser
    // must now show.
    EXPECT_EQ(view.folder, c.first.substr(0, c.first.rfind(u'/')));  // the playing file's folder is shown
  }
}

TEST_F(Controller, ACommandWithNothingToPlayChangesNothingEvenWhileAFilePlays) {
  const std::u16string a = music.song("m/a.wav");
  music.song("m/only/below/b.wav");
  const std::u16string m = music.folder("m"), empty = music.folder("m/empty"), only = music.folder("m/only");
  // Idle: nothing starts.
  command(u"PlayFolder", row(empty, FileKind::folder), m);
  // A folder whose files all lie in its subfolders counts as empty for PlayFolder.
  command(u"PlayFolder", row(only, FileKind::folder), m);  // files only in its subfolders
  command(u"PlaySingle", row(only, FileKind::folder), m);  // on a folder: as PlayFolder
  command(u"Play", row(m + u"/notes.txt", FileKind::file), m);
  EXPECT_FALSE(controller->is_playing());
  EXPECT_FALSE(view.timer) << "an idle player arms no timer";
  // A command that starts nothing saves nothing either.
  EXPECT_EQ(view.saves, 0);

  command(u"PlayAudiobook", row(a, FileKind::file), m);
  ASSERT_TRUE(controller->is_playing());
  // While a plays in audiobook mode, an empty command leaves the file, the one-entry list and the
  // mode untouched.
  command(u"PlayFolder", row(empty, FileKind::folder), m);
  EXPECT_EQ(controller->playing_path(), a);
  EXPECT_EQ(files(), Paths{a});
  EXPECT_TRUE(controller->audiobook());
}

TEST_F(Controller, TheEndOfAFileMovesOnByRepeatAndSingle) {
  const std::u16string a = music.song("m/a.wav", 0.5), b = music.song("m/b.wav", 0.5);
  const std::u16string m = music.folder("m");
  struct Case {
    const char* name;
    std::u16string command;
    bool repeat;
    std::u16string next;  // empty: playback ends
  };
  const Case cases[] = {
      {"the last file without repeat ends playback", u"Play", false, u""},
      {"the last file with repeat starts the first", u"Play", true, a},
      {"a single file with repeat plays again", u"PlaySingle", true, b},
      {"a single file without repeat ends playback", u"PlaySingle", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeat is set on the playlist directly, so no settings save interferes with the case.
    controller->playlist().repeat = c.repeat;
    // b is the last of {a, b}, so its end tests the wrap-around and end-of-list rules.
    command(c.command, row(b, FileKind::file), m);
    ASSERT_TRUE(controller->is_playing());
    EXPECT_TRUE(idle.holding) << "the machine stays awake while a file is loaded";
    // A tick while the file still plays must not advance.
    controller->on_timer();
    EXPECT_EQ(controller->playing_path(), b) << "a file that plays on is not left";
    // Drives the fake output to the end of the file, so the next tick sees playback finished.
    play_out();
    view.size_shown = 0;
    controller->on_timer();
    // An empty next path means playback stopped instead of moving on.
    EXPECT_EQ(controller->playing_path(), c.next);
    EXPECT_EQ(controller->is_playing(), !c.next.empty());
    EXPECT_EQ(idle.holding, !c.next.empty());
    EXPECT_EQ(view.playing, !c.next.empty());
    EXPECT_EQ(view.timer, !c.next.empty());
    EXPECT_EQ(view.key, c.next.empty() ? SoftKey::play : SoftKey::pause);
    if (c.next.empty()) {
      EXPECT_EQ(view.interval, 0.0) << "the screen stays on while idle";
      EXPECT_EQ(view.size_shown, 1) << "the status line shows the selected row again";
    }
    controller->stop_playback();
    EXPECT_FALSE(idle.holding) << "stop lets the machine sleep";
  }

  // From the middle of a list the next file follows.
  controller->playlist().repeat = false;
  // a is first of two, so without repeat its end must lead to b.
  command(u"Play", row(a, FileKind::file), m);
  play_out();
  controller->on_timer();
  EXPECT_EQ(controller->playing_path(), b);
  // The title changes within the same tick that moved on, with no separate status refresh.
  EXPECT_EQ(view.status.title, u"b.wav") << "the title follows the list's highlight at once";
}

TEST_F(Controller, AFileNoReaderTakesEndsPlaybackInsteadOfBeingSkipped) {
  const std::u16string a = music.song("m/a.wav", 0.5);
  const std::u16string b = music.junk("m/b.mp3");
  music.song("m/c.wav", 0.5);
  const std::u16string d = music.song("m/d.wav", 0.5);
  const std::u16string m = music.folder("m");
  // The list is a, b.mp3, c, d. b.mp3 is junk no reader accepts, so playback stops there rather
  // than skipping to c.
  command(u"Play", row(a, FileKind::file), m);
  play_out();
  controller->on_timer();
  EXPECT_FALSE(controller->is_playing());
  EXPECT_FALSE(idle.holding);
  // The list is left pointing at the unreadable file, not past it.
  EXPECT_EQ(controller->playlist().current_path(), b);
  EXPECT_FALSE(view.playing);
  EXPECT_EQ(view.key, SoftKey::play);

  // A file that vanished since the list was built ends playback the same way: here a
  // single file played again after its end.
  controller->playlist().repeat = true;
  command(u"PlaySingle", row(d, FileKind::file), m);
  ASSERT_TRUE(controller->is_playing());
  // The file is deleted while it plays, so the repeat that follows its end finds nothing to open.
  music.remove("m/d.wav");
  play_out();
  controller->on_timer();
  EXPECT_FALSE(controller->is_playing());
  EXPECT_FALSE(view.timer);
}

TEST_F(Controller, AnAudiobookResumesWhereItWasStoppedAndPlayStartsAtZero) {
  const std::u16string a = music.song("m/a.wav", 10.0), b = music.song("m/b.wav", 10.0);
  const std::u16string m = music.folder("m");
  command(u"PlayAudiobook", row(a, FileKind::file), m);
  // Waiting for the player's thread to settle leaves a reader position past zero to compare
  // against.
  player().wait_until_idle();
  const std::int32_t stopped_at = controller->reader()->position();
  ASSERT_GT(stopped_at, 0);
  controller->stop_playback();
  // Stopping in audiobook mode stores the reader's position as the file's bookmark and saves the
  // settings.
  EXPECT_EQ(settings.bookmarks.position(a), stopped_at);
  EXPECT_GE(view.saves, 1);

  command(u"PlayAudiobook", row(a, FileKind::file), m);
  std::string played = first_buffer();
  ASSERT_FALSE(played.empty());
  // The song's samples count up, so equal bytes prove the first buffer starts exactly at the
  // stored position.
  EXPECT_EQ(played, music.data_from("m/a.wav", static_cast<std::size_t>(stopped_at), played.size()));

  // Skipping on keeps the place of the file left; "Play" starts from the beginning.
  controller->skip_track(true);
  const std::int32_t kept = settings.bookmarks.position(a);
  EXPECT_GT(kept, stopped_at);
  EXPECT_EQ(controller->playing_path(), b);
  command(u"Play", row(a, FileKind::file), m);
  played = first_buffer();
  EXPECT_EQ(played, music.data_from("m/a.wav", 0, played.size()));
  controller->stop_playback();
  // The stop here comes from plain Play, so a's bookmark keeps the value stored by the skip.
  EXPECT_EQ(settings.bookmarks.position(a), kept) << "no bookmark outside audiobook mode";

  // At the very end of a file nothing is stored: the older bookmark stays.
  command(u"PlayAudiobook", row(a, FileKind::file), m);
  // Playing to the very end and then stopping must leave the older bookmark in place.
  play_out();
  controller->stop_playback();
  EXPECT_EQ(settings.bookmarks.position(a), kept);
}

TEST_F(Controller, RandomAndRepeatReorderWithoutInterruptingAndShowInTheStatusLine) {
  Paths songs;
  for (const char* name : {"a", "b", "c", "d", "e"}) songs.push_back(music.song(std::string("m/") + name + ".wav"));
  const std::u16string m = music.folder("m");
  controller->playlist().repeat = true;
  command(u"Play", row(songs[2], FileKind::file), m);
  controller->update_status();
  // songs[2] is the third of five, and the words come from the english table, so repeat reads
  // "Play Repeat 3 from 5".
  EXPECT_EQ(view.status.status_line, u"Play Repeat 3 from 5");

  view.saves = 0;
  // Turning random on moves the playing file to index 0 without restarting it.
  controller->toggle_random();
  EXPECT_EQ(controller->playlist().current(), 0) << "the playing file comes first";
  EXPECT_EQ(files().front(), songs[2]);
  EXPECT_EQ(controller->playing_path(), songs[2]);
  controller->update_status();
  // In random mode the status line leaves out the file's index.
  EXPECT_EQ(view.status.status_line, u"Play Random from 5");
  controller->toggle_random();
  EXPECT_EQ(files(), songs);
  // Turning random off restores the sorted order, and the playing file is found again at index 2.
  EXPECT_EQ(controller->playlist().current(), 2);
  controller->toggle_repeat();
  controller->update_status();
  EXPECT_EQ(view.status.status_line, u"Play 3 from 5");
  // Each of the three toggles saves once.
  EXPECT_EQ(view.saves, 3);
  // The fake output was never reset, so the sound went on through all three toggles.
  EXPECT_EQ(output->count("reset"), 0) << "playback went on";
  EXPECT_EQ(controller->playing_path(), songs[2]);
}

TEST_F(Controller, TheStatusShowsClockFormatTitleAndBarsAndOnlyTheUserSeeks) {
  const std::u16string a = music.song("m/a.wav", 3.0);
  const std::u16string m = music.folder("m");
  command(u"Play", row(a, FileKind::file), m);
  player().wait_until_idle();
  audio::FileReader& reader = *controller->reader();
  const std::int32_t at = reader.position();
  ASSERT_GT(at, 0);
  controller->update_status();
  EXPECT_EQ(view.status.title, u"a.wav");
  // 8000 samples per second at 16 bits is 128000 bits per second, which fits a single channel.
  EXPECT_EQ(view.status.format, u"8kHz 16bit 128kbps");
  EXPECT_EQ(view.status.clock, player::time_text(static_cast<double>(at) / playertest::bytes_per_second, false));
  EXPECT_DOUBLE_EQ(view.status.position, static_cast<double>(at) / reader.length());
  EXPECT_DOUBLE_EQ(view.status.volume, 1.0);

  controller->toggle_elapsed_mode();
  EXPECT_EQ(view.status.clock, player::time_text(3.0 - static_cast<double>(at) / playertest::bytes_per_second, true));
  // After one toggle the clock shows the time left, 3.0 s minus the time played, and
  // elapsed_mode() reads false.
  EXPECT_FALSE(controller->elapsed_mode());

  // What the refresh puts on the bar comes back as a value; it must not seek. At this
  // place the way back through the bar's fraction would land a unit early.
  reader.set_position(24020);
  ASSERT_EQ(reader.position(), 24020);
  // 24020.0 / length * length truncates to 24019, so treating the echoed bar value as a seek would
  // move back one unit.
  ASSERT_LT(static_cast<std::int32_t>(24020.0 / reader.length() * reader.length()), 24020);
  controller->update_status();
  EXPECT_DOUBLE_EQ(view.status.position, 24020.0 / reader.length());
  // The echo from the view reached on_position_bar, yet the position is unchanged, so refreshes
  // never seek.
  EXPECT_EQ(reader.position(), 24020);

  // The user's value seeks: half-way, and the end of the bar to the end of the file.
  controller->on_position_bar(0.5);
  EXPECT_EQ(reader.position(), reader.length() / 2);
  controller->on_position_bar(1.0);
  // 1.0 maps to length() exactly, with no frame rounded away.
  EXPECT_EQ(reader.position(), reader.length());

  controller->on_volume_bar(0.0);
  // Volume zero also switches the volume indicator off; 0.25 switches it back on.
  EXPECT_FALSE(view.volume_on);
  EXPECT_EQ(player().volume(), 0.0);
  controller->on_volume_bar(0.25);
  EXPECT_TRUE(view.volume_on);
  EXPECT_EQ(player().volume(), 0.25);

  // Idle: nothing to refresh or seek.
  controller->stop_playback();
  view.status = {};
  // With no file loaded, update_status reports false and shows nothing.
  EXPECT_FALSE(controller->update_status());
  controller->on_position_bar(0.5);
  controller->toggle_elapsed_mode();
  // The bar value and the mode toggle while idle leave the view's status at its default.
  EXPECT_EQ(view.status, StatusView{});
  EXPECT_FALSE(controller->elapsed_mode()) << "the mode changes only while playing";
}

TEST_F(Controller, CallsPauseAndResumeButKeepTheUsersPause) {
  const std::u16string a = music.song("m/a.wav"), b = music.song("m/b.wav");
  const std::u16string m = music.folder("m");
  // Waits for the player's thread before reading the fake's pause state, since pause and resume
  // take effect there.
  auto paused = [&] {
    player().wait_until_idle();
    return output->is_paused();
  };

  // A call while idle changes nothing, and neither does its end.
  controller->on_call_start();
  controller->on_call_stop();
  // A call's start and end while idle leave the key at play.
  EXPECT_EQ(view.key, SoftKey::play);

  command(u"Play", row(a, FileKind::file), m);
  controller->on_call_start();
  EXPECT_TRUE(paused());
  EXPECT_EQ(view.key, SoftKey::resume);
  // A pause caused by a call does not count as the user's pause.
  EXPECT_FALSE(controller->user_paused());
  controller->on_call_stop();
  EXPECT_FALSE(paused());
  EXPECT_EQ(view.key, SoftKey::pause);

  // The user pauses during a call: the end of the call keeps the pause.
  controller->on_call_start();
  controller->pause_resume(true);
  controller->on_call_stop();
  // The user's pause during a call survives the end of the call.
  EXPECT_TRUE(paused());
  EXPECT_EQ(view.key, SoftKey::resume);
  // A call while the user has paused changes nothing.
  controller->on_call_start();
  controller->on_call_stop();
  EXPECT_TRUE(paused());
  controller->pause_resume(false);
  EXPECT_FALSE(paused());

  // "Resume" during a call resumes at once; the end of the call then changes nothing.
  controller->on_call_start();
  controller->pause_resume(false);
  // Resume during a call takes effect at once; the later end of the call finds nothing paused.
  EXPECT_FALSE(paused());
  controller->on_call_stop();
  EXPECT_FALSE(paused());
  EXPECT_EQ(view.key, SoftKey::pause);

  // A file started during a call plays; the end of the call finds nothing to resume.
  controller->on_call_start();
  command(u"Play", row(b, FileKind::file), m);
  // A file started during a call plays at once; the call's pause does not carry over to it.
  EXPECT_FALSE(paused());
  controller->on_call_stop();
  EXPECT_FALSE(paused());
  EXPECT_EQ(view.key, SoftKey::pause);
}

TEST_F(Controller, ScreenOffChoicesSetTheIntervalAndPlaybackAppliesTheStoredOne) {
  const struct {
    std::int32_t choice;
    double seconds;
  } cases[] = {{0, 0.0}, {1, 10.0}, {2, 30.0}, {3, 60.0}, {4, 120.0}, {7, 0.0}, {-1, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    view.saves = view.restarts = 0;
    controller->apply_screen_off(c.choice);
    EXPECT_EQ(view.interval, c.seconds);
    EXPECT_EQ(settings.screen_off, c.choice) << "an unknown choice is kept as it is";
    // Every choice, known or not, restarts the count and saves once.
    EXPECT_EQ(view.restarts, 1);
    EXPECT_EQ(view.saves, 1);
  }

  const std::u16string a = music.song("m/a.wav");
  controller->apply_screen_off(2);
  view.interval = -1.0;
  command(u"Play", row(a, FileKind::file), music.folder("m"));
  // Starting playback applies the stored choice 2, i.e. 30 seconds.
  EXPECT_EQ(view.interval, 30.0);
  controller->stop_playback();
  // The stored choice itself stays 2 after stop.
  EXPECT_EQ(view.interval, 0.0) << "the screen goes off only while a file is loaded";
  EXPECT_EQ(settings.screen_off, 2);
}

TEST_F(Controller, TheEqualizerIsReadAnewWhenSwitchedOnAndPassesBlocksWhenOff) {
  const std::u16string a = music.song("m/a.wav");
  const std::u16string m = music.folder("m");
  // The first 3200 raw bytes of the file serve as the reference for unfiltered output.
  const std::string unchanged = music.data_from("m/a.wav", 0, 3200);

  // Both equalizer folders are the config folder, so this file is what switching on reads.
  test::write_file(config.file("Equalizer.xml"), R"(<Equalizer Frequency="400" Width="2" Amplitude="12"/>)");
  controller->apply_equalizer(true);
  EXPECT_TRUE(settings.equalizer_on);
  command(u"Play", row(a, FileKind::file), m);
  // With the filter on, the first buffer differs from the raw bytes.
  EXPECT_NE(first_buffer(), unchanged);

  controller->apply_equalizer(false);
  EXPECT_FALSE(settings.equalizer_on);
  command(u"Play", row(a, FileKind::file), m);
  // With the filter off, blocks pass unchanged and match the raw bytes exactly.
  EXPECT_EQ(first_buffer(), unchanged);
}

TEST_F(Controller, RefreshListRebuildsFromTheBrowsersFolderAndKeepsItsSelection) {
  const std::u16string a = music.song("m/a.wav");
  const std::u16string m = music.folder("m");
  view.folder = m;
  view.selected = row(a, FileKind::file);
  // b is created after the folder was first set up, so only a fresh rebuild can list it.
  const std::u16string b = music.song("m/b.wav");
  view.selected = row(b, FileKind::file);
  controller->refresh_list();
  EXPECT_EQ(view.refreshes, 1);
  EXPECT_EQ(files(), (Paths{a, b}));
  // The rebuilt list's current entry is the browser's selected row, b.
  EXPECT_EQ(controller->playlist().current_path(), b);
  EXPECT_FALSE(controller->is_playing()) << "refreshing plays nothing";
}

}  // namespace
