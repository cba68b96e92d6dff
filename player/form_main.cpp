/*
 * Builds the player's main window and connects it to the PlayerController: user commands, keys,
 * bar moves, timer ticks and call events go to the controller or the browser, and the controller
 * calls back through the private PlayerView methods to update the controls. The constructor fills
 * the environment's defaults, binds the skin controls and sets up the controller. It creates the
 * call monitor last, after `built_` is set. Settings.xml is read only by load_settings and written
 * by save_settings. After every handled event, changed() tells the optional listener that the
 * display may differ.
 */
#include "player/form_main.h"

#include "foundation/file_info.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "player/form_about.h"
#include "player/language_finder.h"
#include "player/main_menu.h"
#include "player/version.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/wait_cursor.h"
#include "skinner/skin/properties.h"

namespace player {

namespace {

using skinner::SkinBinding;

// The soft keys' text when the language has none.
constexpr std::u16string_view soft_key_text = u":)";
// The period handed to impl().start_timer; each tick runs controller_.on_timer and then changed().
constexpr double status_period = 0.2;

// Runs first in the constructor because environment_ is the first member; settings_file_ and
// controller_ below read its filled-in fields.
FormMainEnvironment with_defaults(FormMainEnvironment environment) {
  // The launcher's output lines go to the log, one per line.
  if (environment.config_folder.empty()) environment.config_folder = SettingsFile::default_folder();
  if (!environment.launcher)
    environment.launcher = std::make_unique<platform::LauncherSpawn>(
        "xdg-open", [](const std::string& line) { liba::log() << line << u"\n"; });
  return environment;
}

// The help page's path under the program folder: a relative path that stays below it.
// Empty for a link that leaves it (a hostile language file) or is no file.
std::u16string help_page(std::u16string_view program_folder, std::u16string_view link) {
  // An absolute link is refused at once; only relative links are joined to the program folder.
  if (link.empty() || link.front() == u'/' || link.front() == u'\\') return {};
  std::size_t start = 0;
  // Walks the segments between '/' and '\\': for "help/../x.html" the segments are "help", "..",
  // so the result is empty. When end reaches the size, start becomes size + 1 and the loop ends,
  // so the last segment is also checked.
  while (start <= link.size()) {
    const std::size_t end = std::min(link.find_first_of(u"/\\", start), link.size());
    if (link.substr(start, end - start) == u"..") return {};
    start = end + 1;
  }
  std::u16string path = std::u16string(program_folder) + u"/" + std::u16string(link);
  const os::FileInfo info(path);
  // A path that passes the segment check must still name an existing regular entry, not a folder.
  if (!info.exists() || info.is_directory()) return {};
  return path;
}

}  // namespace

// Delegates with an empty environment, so every default comes from with_defaults.
FormMain::FormMain(skinner::Properties& properties) : FormMain(properties, FormMainEnvironment{}) {}

FormMain::FormMain(skinner::Properties& properties, FormMainEnvironment environment)
    : Form(nullptr, properties, u"FormMain", nullptr),
      environment_(with_defaults(std::move(environment))),
      menu_main_(*this, u"MenuMain", SkinBinding::named),
      menu_key_(*this, u"Menu", soft_key_text, 0, u"#smartphone_menu#"),
      play_key_(*this, u"Play", soft_key_text, 0, u"#smartphone_ok#"),
      pause_key_(*this, u"Pause", soft_key_text, 0, u"#smartphone_ok#"),
      resume_key_(*this, u"Resume", soft_key_text, 0, u"#smartphone_ok#"),
      folder_(*this, u"frmFolder", SkinBinding::named),
      status_(*this, u"frmStatus", SkinBinding::named),
      play_size_(*this, u"lstFiles_playsize", SkinBinding::named),
      big_size_(*this, u"lstFiles_bigsize", SkinBinding::named),
      files_(*this, u"lstFiles", SkinBinding::named),
      panel_play_(*this, u"panelPlay", SkinBinding::named),
      power_(skinner::make_power_manager(*this)),
      settings_file_(environment_.config_folder),
      controller_(*this, settings_,
                  [this](std::u16string_view key, std::u16string_view fallback) {
                    // Translation goes through the form's current Properties on each call, so a
                    // language loaded later is used.
                    return this->properties().translate(key, fallback);
                  },
                  std::move(environment_.output), std::move(environment_.seed),
                  {settings_file_.folder(), environment_.program_folder}) {
  // An empty language path in the skin's Properties falls back to default_language_path, which
  // load_settings later maps to the program folder's English.lng.
  settings_.language_path =
      properties.language_path().empty() ? std::u16string(default_language_path) : properties.language_path();
  // Only their rectangles are used.
  play_size_.set_visible(false);
  big_size_.set_visible(false);
  // The browser keeps pointers to folder_ and to the bookmarks; the destructor clears both.
  files_.set_caption(&folder_);
  files_.set_bookmarks(&settings_.bookmarks);
  pause_key_.set_visible(false);
  resume_key_.set_visible(false);
  panel_play_.set_visible(false);
  panel_play_.levels_panel().volume().set_value(settings_.volume);
  // The controller learns the starting volume even before any settings are loaded.
  controller_.on_volume_bar(settings_.volume);
  controller_.set_open_wait(environment_.open_wait);
  if (environment_.chain_factory) controller_.set_chain_factory(std::move(environment_.chain_factory));
  // Until this point place_file_list returns at once; from here layouts may move the file list.
  built_ = true;
  place_file_list();
  // Created after every other member is ready, so a call event finds a complete form.
  call_monitor_ = std::make_unique<CallMonitor>(*this, std::move(environment_.calls));
  // The status timer starts with the first file (run_status_timer): an idle player sleeps.
}

FormMain::~FormMain() {
  // The monitor goes first so that no call event arrives while the rest is torn down.
  call_monitor_.reset();
  run_status_timer(false);
  // settings_ is declared after files_ and so is destroyed before it; the browser must not keep a
  // pointer into it.
  files_.set_caption(nullptr);
  files_.set_bookmarks(nullptr);
}

// ---- settings ---------------------------------------------------------------------

void FormMain::load_settings() {
  settings_file_.load(settings_);
  // The placeholder path is replaced by the concrete English.lng under the program folder.
  if (settings_.language_path == default_language_path)
    settings_.language_path = environment_.program_folder + u"/English.lng";
  // The language is applied before the browser opens its folder, so the texts the browser shows
  // are already in that language.
  apply_language();
  controller_.playlist().random = settings_.random;
  controller_.playlist().repeat = settings_.repeat;
  panel_play_.levels_panel().volume().set_value(settings_.volume);
  // Also when the bar already showed it: the player hears of the volume either way.
  controller_.on_volume_bar(settings_.volume);
  controller_.apply_equalizer(settings_.equalizer_on);
  // The folder opens first, and then the saved row is selected within it.
  files_.open_folder(settings_.current_folder);
  files_.select_path(settings_.selected_path);
}

void FormMain::save_settings() {
  // Before the first folder opens (the save inside load_settings) the browser has none,
  // and the folder and row just read stay.
  if (!files_.current_folder().empty()) {
    settings_.current_folder = files_.current_folder();
    settings_.selected_path = files_.selected_path();
  }
  settings_.volume = panel_play_.levels_panel().volume().value();
  settings_.random = controller_.playlist().random;
  settings_.repeat = controller_.playlist().repeat;
  // A failed write leaves the program running; only a log line records it.
  if (!settings_file_.save(settings_)) liba::log() << u"FormMain: " << settings_file_.path() << u" cannot be written\n";
}

void FormMain::apply_language() {
  // On success the settings keep the path they asked for.
  if (properties().set_language(settings_.language_path)) return;
  liba::log() << u"FormMain: the language file {" << settings_.language_path << u"} cannot be read\n";
  // The settings then name the language actually loaded; if none is loaded, they keep the path
  // that failed.
  if (!properties().language_path().empty()) settings_.language_path = properties().language_path();
}

// ---- paths handed over --------------------------------------------------------------

void FormMain::open_path(std::u16string_view path) {
  const os::FileInfo info(path);
  if (!info.exists()) {
    liba::log() << u"FormMain::open_path: {" << path << u"} does not exist\n";
    return;
  }
  // A trailing separator is removed, so "/music/" and "/music" open the same folder.
  const std::u16string target = os::strip_trailing_separator(path);
  if (info.is_directory()) {
    files_.open_folder(target);
    skinner::WaitCursor busy;
    // The folder row is built from the browser's current folder after it has opened, not from the
    // raw argument.
    controller_.start_play(u"Play", FileRow{files_.current_folder(), {}, {}, FileKind::folder});
    changed();
    return;
  }
  // For "/music/a.mp3" the separator is at 6 and "/music" opens. For "/a.mp3" it is at 0 and "/"
  // opens. A bare "a.mp3" has no separator, so an empty folder is opened.
  const std::size_t separator = target.rfind(u'/');
  files_.open_folder(separator == 0 ? u"/" : target.substr(0, separator == std::u16string::npos ? 0 : separator));
  files_.select_path(target);
  skinner::WaitCursor busy;
  controller_.start_play(u"Play", FileRow{target, {}, {}, FileKind::file});
  changed();
}

void FormMain::on_copy_data(std::u16string_view text) {
  // The base form handles the message first; only a non-empty text is treated as a path.
  Form::on_copy_data(text);
  if (!text.empty()) open_path(text);
}

// ---- commands ---------------------------------------------------------------------

bool FormMain::on_action(std::u16string_view command) {
  if (command == u"Play" || command == u"PlayFolder" || command == u"PlaySubfolder" || command == u"PlayAudiobook" ||
      command == u"PlaySingle") {
    start_play(command);
  } else if (command == u"Pause" || command == u"Resume") {
    controller_.pause_resume(command == u"Pause");
  } else if (command == u"Stop") {
    controller_.stop_playback();
  } else if (command == u"DisplayLeft" || command == u"DisplayRight") {
    if (controller_.is_playing_or_opening()) controller_.skip_track(command == u"DisplayRight");
  } else if (command == u"DisplayEnter") {
    controller_.toggle_elapsed_mode();
  } else if (command == u"PickUp") {
    if (!files_.is_root()) files_.open_folder(files_.row_at(0).path);
  } else if (command == u"PickFolder") {
    files_.open_folder(files_.selected_path());
  } else if (command == u"RefreshList") {
    skinner::WaitCursor busy;
    controller_.refresh_list();
  } else if (command == u"Random") {
    skinner::WaitCursor busy;
    controller_.toggle_random();
  } else if (command == u"Repeat") {
    controller_.toggle_repeat();
  } else if (command == u"Equalizer") {
    controller_.apply_equalizer(!settings_.equalizer_on);
  } else if (const std::int32_t choice = screen_off_choice(command); choice >= 0) {
    controller_.apply_screen_off(choice);
  } else if (command == u"Help") {
    open_help();
  } else if (command == u"About") {
    show_about();
  } else if (command == u"Exit") {
    close();
  } else if (command.starts_with(language_command) && command.size() > language_command.size()) {
    settings_.language_path = command.substr(language_command.size());
    apply_language();
    // Saved at once, so the chosen language is kept even if the program does not end in order.
    save_settings();
  }
  changed();
  // Every command ends here, known or not ("Cancel", the empty text of a dismissed menu).
  return true;
}

bool FormMain::on_key_down(skinner::Key key) {
  switch (key) {
    case skinner::Key::media_play_pause:
      // Swallowed while a file is opening from idle, so a second press cannot start another play.
      if (controller_.is_opening_from_idle()) return true;  // already on its way
      // Not playing: plays the selected row. Playing and paused by the user: "Resume". Playing and
      // not paused: "Pause".
      if (!controller_.is_playing())
        return on_action(u"Play");
      return on_action(controller_.user_paused() ? u"Resume" : u"Pause");
    case skinner::Key::media_next: return on_action(u"DisplayRight");
    case skinner::Key::media_previous: return on_action(u"DisplayLeft");
    case skinner::Key::media_stop: return on_action(u"Stop");
    default: return Form::on_key_down(key);
  }
}

void FormMain::start_play(std::u16string_view command) {
  skinner::WaitCursor busy;
  // The selected row is read when the command runs, so the row under the cursor is what plays.
  controller_.start_play(command, files_.row_at(files_.selected_row()));
}

bool FormMain::on_value_changed(skinner::Control& sender) {
  if (&sender == &panel_play_.levels_panel().volume()) {
    controller_.on_volume_bar(panel_play_.levels_panel().volume().value());
    changed();
    return true;
  }
  if (&sender == &panel_play_.position_panel().bar()) {
    // changed(true) is sent only when the controller accepts the new position; otherwise the bar
    // event is still consumed.
    if (controller_.on_position_bar(panel_play_.position_panel().bar().value())) changed(true);
    return true;
  }
  return Form::on_value_changed(sender);
}

bool FormMain::on_selection_changed(skinner::Control& sender) {
  if (&sender != &files_) return Form::on_selection_changed(sender);
  show_selected_size();
  return true;
}

bool FormMain::on_menu_popup(skinner::MenuEntry& entry) {
  // Only the "Menu" soft key's entry is rebuilt here; other popups go to the base form.
  if (entry.id != u"Menu") return Form::on_menu_popup(entry);
  MainMenuState state;
  // A file still opening can be stopped like one playing.
  state.playing = controller_.is_playing_or_opening();
  state.random = controller_.playlist().random;
  state.repeat = controller_.playlist().repeat;
  state.equalizer_on = settings_.equalizer_on;
  state.screen_off = settings_.screen_off;
  state.smartphone = skinner::FormImpl::is_smartphone(impl().screen());
  state.language_folder = environment_.program_folder;
  // The language folder is scanned each time the menu opens, so language files added while the
  // program runs appear.
  state.language_names = LanguageFinder().find_names(environment_.program_folder);
  state.language_path = settings_.language_path;
  entry.children = main_menu_entries(state, properties());
  return true;
}

void FormMain::on_timer_message(std::int32_t id) {
  // Zero means no status timer is running, so a timer id of 0 is never taken for it.
  if (id != 0 && id == status_timer_) {
    controller_.on_timer();
    changed();
    return;
  }
  Form::on_timer_message(id);
}

void FormMain::layout(skinner::Point origin, skinner::Point size) {
  Form::layout(origin, size);
  // Runs after the base layout so that the frames' rectangles are already the new ones.
  place_file_list();
}

void FormMain::refresh_skin() {
  Form::refresh_skin();
  // Before the constructor's body finishes, none of the controls below are touched.
  if (!built_) return;
  // The language's texts of what code shows: the caption at the root, the status line.
  files_.update_caption();
  if (controller_.is_playing()) {
    // Selects the playing file again and refreshes the status so that both show in the new
    // language.
    files_.select_path(controller_.playing_path());
    controller_.update_status();
  }
}

bool FormMain::can_close() {
  // The controller takes its bookmark even when the base form then refuses to close.
  controller_.take_bookmark();
  return Form::can_close();
}

void FormMain::open_help() {
  // The key itself is the fallback, so a language without "Help_link" looks for a file named
  // "Help_link".
  const std::u16string link = properties().translate(u"Help_link", u"Help_link");
  const std::u16string path = help_page(environment_.program_folder, link);
  liba::log() << u"execute_file(, " << environment_.program_folder << u"/" << link << u")\n";
  if (path.empty()) {
    liba::log() << u"FormMain: the help page {" << link << u"} is not a file under the program's folder\n";
    return;
  }
  // The launcher receives the path in the platform's native form.
  environment_.launcher->open(os::native_path(path));
}

void FormMain::show_about() {
  skinner::DeviceScreen& screen = impl().screen();
  // The dialogs skin is loaded fresh for each showing, and it lives only until do_modal returns.
  skinner::Properties dialogs(environment_.program_folder + u"/" + std::u16string(dialogs::dialogs_skin), screen.size(),
                              screen.device());
  // A missing skin, or one that fails the version check for this application and screen size,
  // shows no form and leaves only a log line.
  if (!dialogs.is_valid() || !dialogs.check_version(player::application_id, screen.size())) {
    liba::log() << u"FormMain: the dialogs skin is missing or does not suit this program; no About form\n";
    return;
  }
  // The dialog uses the same language file as the main form.
  dialogs.set_language(settings_.language_path);
  dialogs::FormAbout about(this, dialogs, dialogs::about_form, player::product_text, *environment_.launcher);
  about.do_modal();
}

// ---- calls --------------------------------------------------------------------------

void FormMain::on_call_start(std::u16string_view, std::u16string_view, std::int32_t) {
  // Name, number and direction are not used; the controller only learns that a call started.
  controller_.on_call_start();
  changed();
}

void FormMain::on_call_stop(std::u16string_view, std::u16string_view, std::int32_t) {
  controller_.on_call_stop();
  changed();
}

// ---- the view -----------------------------------------------------------------------

skinner::MenuMainButton& FormMain::soft_key(SoftKey key) {
  switch (key) {
    case SoftKey::pause: return pause_key_;
    case SoftKey::resume: return resume_key_;
    // Any key other than pause or resume maps to the play key.
    default: return play_key_;
  }
}

std::u16string FormMain::browser_folder() { return files_.current_folder(); }

FileRow FormMain::browser_selected_row() { return files_.row_at(files_.selected_row()); }

void FormMain::browser_open_folder(std::u16string_view folder) { files_.open_folder(folder); }

void FormMain::browser_select(std::u16string_view path) { files_.select_path(path); }

void FormMain::browser_refresh() { files_.refresh(); }

void FormMain::show_playing(bool playing) {
  // While a file is loaded the browser is disabled and the play panel shows.
  files_.set_enabled(!playing);
  panel_play_.set_visible(playing);
  // The list's rectangle depends on the panel's visibility, so it is placed again after the
  // change.
  place_file_list();
  if (playing) panel_play_.levels_panel().take_focus();
}

void FormMain::show_soft_key(SoftKey key) {
  // Exactly one of the three keys is visible afterwards.
  play_key_.set_visible(key == SoftKey::play);
  pause_key_.set_visible(key == SoftKey::pause);
  resume_key_.set_visible(key == SoftKey::resume);
}

void FormMain::show_status(const StatusView& status) {
  PanelDisplay& display = panel_play_.display_panel();
  PanelLevels& levels = panel_play_.levels_panel();
  status_.set_text(status.status_line);
  if (display.clock().text() != status.clock) display.clock().set_text(status.clock);
  display.title().set_text(status.title);
  display.info().set_text(status.format);
  levels.volume().set_value(status.volume);
  levels.left().set_value(status.left);
  levels.right().set_value(status.right);
  panel_play_.position_panel().bar().set_value(status.position);
}

void FormMain::show_volume_on(bool on) { panel_play_.levels_panel().set_volume_on(on); }

void FormMain::show_selected_size() {
  // While the play panel shows, the status line belongs to playback.
  if (panel_play_.is_visible()) return;
  const FileRow row = files_.row_at(files_.selected_row());
  // Only file rows show a size; folder rows clear the line.
  status_.set_text(row.kind == FileKind::file ? row.size_text : std::u16string());
}

void FormMain::set_screen_off_interval(double seconds) { power_->set_interval(seconds); }

void FormMain::restart_screen_off_count() { power_->touch(); }

void FormMain::run_status_timer(bool run) {
  // Both branches check the current state, so repeated calls with the same flag change nothing.
  if (run && status_timer_ == 0) {
    status_timer_ = impl().start_timer(status_period);
  } else if (!run && status_timer_ != 0) {
    impl().stop_timer(status_timer_);
    status_timer_ = 0;
  }
}

void FormMain::place_file_list() {
  if (!built_) return;
  // The frames are hidden in the constructor, but their rectangles still give the list's place.
  const skinner::ControlFrame& frame = panel_play_.is_visible() ? play_size_ : big_size_;
  files_.set_rect(frame.position(), frame.size());
}

}  // namespace player
