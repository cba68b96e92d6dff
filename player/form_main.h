#pragma once
// The player's main form ("FormMain"): the folder caption, the file browser, the status
// line, the play panel and the soft keys with the main menu. It turns every command into
// an operation of the player controller (playback), of the browser, or of its own
// (settings, language, help, About, exit); builds the main menu each time it opens; hears
// phone calls through the call monitor; and keeps Settings.xml.
//
// Commands ("on_action", compared exactly): the play commands of the browser's menu and
// "Play"; "Pause", "Resume", "Stop"; "DisplayLeft", "DisplayRight", "DisplayEnter";
// "PickUp", "PickFolder"; "RefreshList", "Random", "Repeat", "Equalizer";
// "ScreenOff_never" ... "ScreenOff_2min"; "Help", "About", "Exit"; "Language_" + path.
// Anything else does nothing.
//
// Use (the program's entry): FormMain(properties), load_settings(), open_path(argument)
// when there is one, do_modal(), save_settings(), destroy.
//
// Threads: the user-interface thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/call_source/call_source.h"
#include "platform/launcher/launcher.h"
#include "platform/wave_out/wave_out.h"
#include "player/call_monitor.h"
#include "player/chain_opener.h"
#include "player/control_files.h"
#include "player/panel_play.h"
#include "player/player_controller.h"
#include "player/player_view.h"
#include "player/playlist.h"
#include "player/settings.h"
#include "player/settings_file.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"
#include "skinner/forms/power_manager.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"

namespace player {

// What the main form is given from outside. The defaults are the program's; tests put
// their own folders, outputs and fakes in.
struct FormMainEnvironment {
  // The language files, the help pages, the dialogs skin and the installed
  // Equalizer.xml.
  std::u16string program_folder = u"%app_path%";
  // Settings.xml and the user's own Equalizer.xml; empty: SettingsFile::default_folder().
  std::u16string config_folder;
  // The sound output; null: the one TUNEWELL_AUDIO names.
  std::unique_ptr<platform::WaveOut> output;
  // Phone calls; null: the source TUNEWELL_CALLS names.
  std::unique_ptr<platform::CallSource> calls;
  // Opens the help page and the web page; null: xdg-open.
  std::unique_ptr<platform::Launcher> launcher;
  // Seeds the playlist's shuffles; null: the tick count.
  Playlist::SeedSource seed;
  // How long playing a file waits for it to open before the window goes on answering
  // (PlayerController::set_open_wait), and what opens it (null: every format).
  std::chrono::milliseconds open_wait = program_open_wait;
  ChainOpener::Factory chain_factory;
  // About the longest a user takes for an instant answer: a file on a local disk or
  // card opens well within it.
  static constexpr std::chrono::milliseconds program_open_wait{100};
};

class FormMain : public skinner::Form, public CallMonitor::Listener, private PlayerView {
 public:
  // Builds the form, the audio graph, the browser, the panels and the call monitor. The
  // browser shows nothing until load_settings.
  explicit FormMain(skinner::Properties& properties);
  FormMain(skinner::Properties& properties, FormMainEnvironment environment);
  // Releases the chain (the player stops) before the controls go.
  ~FormMain() override;

  // Reads Settings.xml and applies it: the language, the volume, the equalizer (which
  // writes the file once), the browser's folder and selected row. A missing or broken
  // file gives the defaults.
  void load_settings();
  // Writes Settings.xml with the state of the moment; a failed write is only logged.
  void save_settings() override;
  // A path from the command line or a second start: a folder opens in the browser and
  // plays with its subfolders; a file's folder opens, the file is selected and plays with
  // its folder. A path that does not exist changes nothing (a log line).
  void open_path(std::u16string_view path);
  // A second start's command line: the window comes to the front, and a path is opened.
  void on_copy_data(std::u16string_view text) override;

  // skinner::Listener
  bool on_action(std::u16string_view command) override;
  bool on_value_changed(skinner::Control& sender) override;
  bool on_selection_changed(skinner::Control& sender) override;
  bool on_menu_popup(skinner::MenuEntry& entry) override;
  // The media keys run the commands of the play panel: play/pause pauses, resumes or
  // plays the selected row; next, previous and stop. Other keys go to the controls.
  bool on_key_down(skinner::Key key) override;
  // The status timer's ticks go to the controller; the rest to the controls.
  void on_timer_message(std::int32_t id) override;
  // Lays the controls out, then puts the file list into its idle or playing rectangle.
  void layout(skinner::Point origin, skinner::Point size) override;
  // A new language or skin: the texts made by code follow it.
  void refresh_skin() override;
  // A close request (also "Exit"): the audiobook's place is kept first.
  bool can_close() override;

  // CallMonitor::Listener: a connected call pauses playback, its end resumes it.
  void on_call_start(std::u16string_view name, std::u16string_view number, std::int32_t direction) override;
  void on_call_stop(std::u16string_view name, std::u16string_view number, std::int32_t direction) override;

  // Told after every command, value, status tick, opened path and call, when what the
  // player shows may have changed; `seeked` when the user moved the position. Null: none.
  void set_change_listener(std::function<void(bool seeked)> listener) { changed_ = std::move(listener); }

  // For tests and tools.
  PlayerController& controller() { return controller_; }
  ControlFiles& files() { return files_; }
  PanelPlay& panel_play() { return panel_play_; }
  skinner::ControlFrame& folder_caption() { return folder_; }
  skinner::ControlFrame& status_line() { return status_; }
  skinner::MenuMainButton& soft_key(SoftKey key);
  skinner::PowerManagerImpl& power_manager() { return *power_; }
  const Settings& settings() const { return settings_; }
  const SettingsFile& settings_file() const { return settings_file_; }
  std::int32_t status_timer() const { return status_timer_; }

 private:
  // PlayerView
  std::u16string browser_folder() override;
  FileRow browser_selected_row() override;
  void browser_open_folder(std::u16string_view folder) override;
  void browser_select(std::u16string_view path) override;
  void browser_refresh() override;
  void show_playing(bool playing) override;
  void show_soft_key(SoftKey key) override;
  void show_status(const StatusView& status) override;
  void show_volume_on(bool on) override;
  void show_selected_size() override;
  void set_screen_off_interval(double seconds) override;
  void restart_screen_off_count() override;
  void run_status_timer(bool run) override;

  // The play commands on the browser's selected row, with the wait cursor.
  void start_play(std::u16string_view command);
  // The file list in the rectangle of "lstFiles_playsize" while a file is loaded, else
  // of "lstFiles_bigsize".
  void place_file_list();
  // Loads the language file of the settings; when it cannot be loaded, the language in
  // use stays and the settings name it.
  void apply_language();
  void open_help();
  void show_about();
  void changed(bool seeked = false) {
    if (changed_) changed_(seeked);
  }

  FormMainEnvironment environment_;
  skinner::ControlMenuMain menu_main_;
  skinner::MenuMainSubMenu menu_key_;
  skinner::MenuMainButton play_key_;
  skinner::MenuMainButton pause_key_;
  skinner::MenuMainButton resume_key_;
  skinner::ControlFrame folder_;
  skinner::ControlFrame status_;
  skinner::ControlFrame play_size_;
  skinner::ControlFrame big_size_;
  ControlFiles files_;
  PanelPlay panel_play_;
  std::unique_ptr<skinner::PowerManagerImpl> power_;
  Settings settings_;
  SettingsFile settings_file_;
  PlayerController controller_;
  std::int32_t status_timer_ = 0;
  std::function<void(bool)> changed_;
  // The members exist: layouts may place the file list.
  bool built_ = false;
  // Last, so that it goes first: no call reaches a form half destroyed.
  std::unique_ptr<CallMonitor> call_monitor_;
};

}  // namespace player
