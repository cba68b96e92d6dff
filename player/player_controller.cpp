#include "player/player_controller.h"

#include <cmath>
#include <utility>

#include "audio/file_reader.h"
#include "audio/play_chain_factory.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "player/equalizer_file.h"
#include "player/shown_name.h"

namespace player {

namespace {

// The folder of a path as the browser names it: the text before its last '/', and the
// root for a file at the top.
std::u16string folder_of(std::u16string_view path) {
  const std::size_t separator = path.rfind(u'/');
  if (separator == std::u16string_view::npos) return {};
  if (separator == 0) return u"/";
  return std::u16string(path.substr(0, separator));
}

double screen_off_seconds(std::int32_t choice) {
  switch (choice) {
    case 1: return 10.0;
    case 2: return 30.0;
    case 3: return 60.0;
    case 4: return 120.0;
    default: return 0.0;
  }
}

std::unique_ptr<platform::WaveOut> output_or_default(std::unique_ptr<platform::WaveOut> output) {
  return output ? std::move(output) : platform::make_wave_out_from_env();
}

}  // namespace

PlayerController::PlayerController(PlayerView& view, Settings& settings, const Translate& translate,
                                   std::unique_ptr<platform::WaveOut> output, Playlist::SeedSource seed,
                                   EqualizerFolders equalizer_folders)
    : view_(view),
      settings_(settings),
      translate_(translate),
      equalizer_folders_(std::move(equalizer_folders)),
      playlist_(seed ? std::move(seed) : Playlist::SeedSource(Playlist::tick_seed)),
      player_(output_or_default(std::move(output))) {
  playlist_.random = settings_.random;
  playlist_.repeat = settings_.repeat;
  audio::connect<audio::PCMData>(&equalizer_, &player_);
}

PlayerController::~PlayerController() {
  if (chain_) {
    player_.stop();
    audio::connect<audio::PCMData>(chain_->provider(), nullptr);
    chain_.reset();
  }
  audio::connect<audio::PCMData>(&equalizer_, nullptr);
}

void PlayerController::start_play(std::u16string_view command, const FileRow& row) {
  // The list is built aside and taken only when it holds something to play, so that a
  // command on an empty folder leaves a playing list, its flags and its mode alone.
  Playlist candidate = playlist_;
  bool single = false;
  if (row.kind == FileKind::file) {
    single = command == u"PlaySingle";
    candidate.subfolders = command == u"PlaySubfolder";
    candidate.build(view_.browser_folder());
    if (!candidate.select(row.path)) return;
  } else {
    candidate.subfolders = command == u"Play" || command == u"PlaySubfolder";
    candidate.build(row.kind == FileKind::folder ? row.path : view_.browser_folder());
    if (!candidate.set_current(0)) return;
  }
  playlist_ = std::move(candidate);
  single_ = single;
  audiobook_ = command == u"PlayAudiobook";
  begin_playback_ui();
  play_file(playlist_.current_path());
}

void PlayerController::show_in_browser(std::u16string_view path) {
  const std::u16string folder = folder_of(path);
  if (folder != view_.browser_folder()) view_.browser_open_folder(folder);
  view_.browser_select(path);
}

void PlayerController::play_file(std::u16string_view path) {
  show_in_browser(path);
  view_.show_soft_key(SoftKey::pause);

  opener_.start(std::u16string(path), audiobook_ ? settings_.bookmarks.position(path) : 0);
  if (opener_.wait_for(open_wait_)) {
    play_opened();
    return;
  }
  // Slow to open: the status tick takes it when it is ready. With nothing playing
  // meanwhile, the panel names the file asked for rather than the last one played.
  if (!chain_) show_opening(path);
  view_.run_status_timer(true);
}

void PlayerController::play_opened() {
  const std::u16string path = opener_.path();
  std::unique_ptr<audio::PlayChain> chain = opener_.take();
  if (!chain || !chain->file_reader()) {
    liba::log() << u"play_file: {" << path << u"} is not a playable file; playback ends\n";
    end_playback();
    return;
  }
  release_chain();
  chain_ = std::move(chain);
  playing_path_ = path;
  audio::connect(chain_->provider(), &equalizer_);
  equalizer_.reset();
  user_paused_ = false;
  call_paused_ = false;
  // What was done to the file before while this one opened (a pause, a language switch
  // that selected its row again) ends with it.
  show_in_browser(path);
  view_.show_soft_key(SoftKey::pause);
  if (!player_.play()) {
    end_playback();
    return;
  }
  view_.run_status_timer(true);
  // The title, clock and bars show the new file together with the list's highlight,
  // not a status tick later.
  update_status();
}

void PlayerController::skip_track(bool forward) {
  take_bookmark();
  if (playlist_.step(forward))
    play_file(playlist_.current_path());
  else
    end_playback();
}

void PlayerController::stop_playback() {
  take_bookmark();
  end_playback();
}

void PlayerController::pause_resume(bool pause) {
  if (!chain_) return;
  user_paused_ = pause;
  call_paused_ = false;
  view_.show_soft_key(pause ? SoftKey::resume : SoftKey::pause);
  if (pause)
    player_.pause();
  else
    player_.play();
}

void PlayerController::take_bookmark() {
  audio::FileReader* file = reader();
  if (!audiobook_ || !file || playing_path_.empty()) return;
  const std::int32_t position = file->position();
  // At the very end nothing is stored, so an older bookmark of the file stays.
  if (position > 0 && position < file->length()) {
    settings_.bookmarks.store(playing_path_, position);
    view_.save_settings();
  }
}

std::u16string PlayerController::title() const { return chain_ ? shown_name(chain_->title()) : std::u16string(); }

StatusView PlayerController::status_without_file() {
  StatusView status;
  status.status_line =
      status_line(translate_, playlist_.random, playlist_.repeat, playlist_.current(), playlist_.count());
  status.volume = player_.volume();
  return status;
}

void PlayerController::show(const StatusView& status) {
  showing_status_ = true;
  view_.show_status(status);
  showing_status_ = false;
}

void PlayerController::show_opening(std::u16string_view path) {
  StatusView status = status_without_file();
  status.clock = clock_text(elapsed_mode_, 0.0, 0.0);
  status.title = shown_name(os::path_file_name(path));
  show(status);
}

bool PlayerController::update_status() {
  audio::FileReader* file = reader();
  if (!file) return false;
  if (idle_) idle_->hold();  // repeated holds cost nothing once granted
  StatusView status = status_without_file();
  status.clock = clock_text(elapsed_mode_, file->position_seconds(), file->length_seconds());
  status.title = shown_name(chain_->title());
  status.format = format_line(file->sample_rate(), file->bits_per_sample(), file->bitrate());
  status.left = player_.level(0);
  status.right = player_.level(1);
  const std::int32_t length = file->length();
  status.position = length > 0 ? static_cast<double>(file->position()) / length : 0.0;
  if (!(status.position >= 0.0)) status.position = 0.0;
  if (status.position > 1.0) status.position = 1.0;
  show(status);
  return player_.is_finished();
}

void PlayerController::on_timer() {
  if (opener_.pending()) {
    if (opener_.wait_for(std::chrono::milliseconds::zero()))
      play_opened();
    else
      update_status();  // the file before goes on, and so do its levels and clock
    return;
  }
  if (!chain_ || !update_status()) return;
  if (!single_)
    skip_track(true);
  else if (playlist_.repeat)
    play_file(playlist_.current_path());
  else
    end_playback();
}

void PlayerController::on_volume_bar(double value) {
  player_.set_volume(value);
  view_.show_volume_on(value > 0.0);
}

bool PlayerController::on_position_bar(double value) {
  audio::FileReader* file = reader();
  // The refresh shows where playback is; seeking there would only set it back.
  if (showing_status_ || !file) return false;
  file->set_position(audio::saturate_to_int32(std::trunc(file->length() * value)));
  return true;
}

void PlayerController::toggle_elapsed_mode() {
  if (chain_) elapsed_mode_ = !elapsed_mode_;
  update_status();
}

void PlayerController::toggle_random() {
  const std::u16string current = playlist_.current_path();
  playlist_.random = !playlist_.random;
  playlist_.reorder();
  playlist_.select(current);
  // The status line names the order: it changes now, not at the next tick.
  update_status();
  view_.save_settings();
}

void PlayerController::toggle_repeat() {
  playlist_.repeat = !playlist_.repeat;
  update_status();
  view_.save_settings();
}

void PlayerController::refresh_list() {
  view_.browser_refresh();
  playlist_.build(view_.browser_folder());
  playlist_.select(view_.browser_selected_row().path);
}

void PlayerController::apply_screen_off(std::int32_t choice) {
  settings_.screen_off = choice;
  view_.set_screen_off_interval(screen_off_seconds(choice));
  view_.restart_screen_off_count();
  view_.save_settings();
}

void PlayerController::apply_equalizer(bool on) {
  settings_.equalizer_on = on;
  const EqualizerValues values =
      on ? read_equalizer_values(equalizer_folders_.user, equalizer_folders_.program) : EqualizerValues{};
  apply_equalizer_values(equalizer_, on, values);
  view_.save_settings();
}

void PlayerController::on_call_start() {
  if (!chain_ || user_paused_ || call_paused_) return;
  call_paused_ = true;
  view_.show_soft_key(SoftKey::resume);
  player_.pause();
}

void PlayerController::on_call_stop() {
  if (!chain_ || user_paused_ || !call_paused_) return;
  call_paused_ = false;
  view_.show_soft_key(SoftKey::pause);
  player_.play();
}

void PlayerController::begin_playback_ui() {
  view_.show_playing(true);
  update_status();
  view_.show_soft_key(SoftKey::none);
  apply_screen_off(settings_.screen_off);
}

void PlayerController::end_playback_ui() {
  view_.set_screen_off_interval(0.0);
  view_.show_playing(false);
  view_.show_soft_key(SoftKey::play);
  view_.save_settings();
}

void PlayerController::release_chain() {
  if (chain_) {
    player_.stop();
    audio::connect<audio::PCMData>(chain_->provider(), nullptr);
    chain_.reset();
  }
  if (idle_) idle_->release();
  playing_path_.clear();
  user_paused_ = false;
  call_paused_ = false;
  view_.run_status_timer(false);
  view_.show_selected_size();
}

void PlayerController::end_playback() {
  opener_.abandon();
  end_playback_ui();
  release_chain();
}

}  // namespace player
