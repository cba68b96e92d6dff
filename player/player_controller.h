#pragma once
// The playback logic of the main form: turns a play command on a row of the file browser
// into a playlist and a running play chain, moves through the playlist when a track ends
// or the user skips, pauses, resumes and stops, keeps audiobook bookmarks, applies the
// volume, seeking, the equalizer and the screen-off choice, pauses during phone calls and
// refreshes the play panel five times a second while a file is loaded.
//
// It owns the audio graph of the running program: the play chain of the loaded file, the
// equalizer and the PCM player (equalizer -> player, connected once; each chain's last
// stage -> equalizer). What it shows goes through PlayerView; the settings it changes
// (bookmarks, screen-off choice, equalizer switch) live in the Settings it is given, and
// random and repeat in its playlist, whose flags the form writes into the settings file.
//
// States: idle (no chain), playing, paused (by the user). A phone call pauses and resumes
// without touching the user's pause.
//
// A file is opened on a thread of its own (ChainOpener). play_file waits a short while
// for it; a file that takes longer goes on opening while the window answers, and the
// status timer's tick takes the chain when it is ready. Until then the file loaded before
// (if any) goes on playing.
//
// Threads: the user-interface thread only; the player's own thread is reached through
// PlayerPCM's requests, the opening one through ChainOpener.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio/equalizer_pcm.h"
#include "audio/play_chain.h"
#include "audio/player_pcm.h"
#include "platform/dbus/idle_inhibitor.h"
#include "platform/wave_out/wave_out.h"
#include "player/chain_opener.h"
#include "player/file_row.h"
#include "player/player_view.h"
#include "player/playlist.h"
#include "player/settings.h"
#include "player/status_texts.h"

namespace player {

// Where Equalizer.xml is looked for: the user's folder first, then the program's.
struct EqualizerFolders {
  std::u16string user;
  std::u16string program = u"%app_path%";
};

class PlayerController {
 public:
  // Plays on `output` (the one TUNEWELL_AUDIO names when null). `translate` gives the
  // status line's texts. `seed` seeds the playlist's shuffles (the tick count when null).
  PlayerController(PlayerView& view, Settings& settings, const Translate& translate,
                   std::unique_ptr<platform::WaveOut> output = nullptr, Playlist::SeedSource seed = nullptr,
                   EqualizerFolders equalizer_folders = {});
  // Stops the player and destroys the chain without touching the view, then takes the
  // equalizer off the player.
  ~PlayerController();
  PlayerController(const PlayerController&) = delete;
  PlayerController& operator=(const PlayerController&) = delete;

  // "Play", "PlayFolder", "PlaySubfolder", "PlayAudiobook", "PlaySingle" on `row` of the
  // browser (kind none for no row). A file row plays the browser's folder from that file
  // ("PlaySubfolder" with its subfolders, "PlaySingle" that file alone); a folder row
  // plays that folder, the up row (or none) the browser's folder, with subfolders for
  // "Play" and "PlaySubfolder". A command whose playlist would be empty changes nothing,
  // also while another file plays.
  void start_play(std::u16string_view command, const FileRow& row);
  // Shows the file in the browser and plays it: from its bookmark in audiobook mode, else
  // from the start. A file no chain accepts, or a player that cannot start, ends playback
  // (the file is not skipped). A file still opening after open_wait plays from the status
  // tick at which it is ready; a later play_file, skip or stop abandons it.
  void play_file(std::u16string_view path);
  // Bookmark, then the next (previous) file; past an end without repeat, playback ends.
  void skip_track(bool forward);
  // "Stop": bookmark, then idle.
  void stop_playback();
  // "Pause" / "Resume"; nothing while idle.
  void pause_resume(bool pause);
  // In audiobook mode, stores where the loaded file stands (not at its very start or
  // end) and saves the settings.
  void take_bookmark();
  // Refreshes the status texts and bars; true when the player has finished the file.
  // Nothing (false) while idle.
  bool update_status();
  // The status timer's tick: at the end of a file, the next one (or the same one again
  // for a single file with repeat), or idle. While a file opens, the tick at which it is
  // ready plays it.
  void on_timer();
  // A value of "pbVolume" (0..1): the player's volume, and "chkVolume".
  void on_volume_bar(double value);
  // A value of "pbPosition" (0..1) while playing: seeks there. The values the status
  // refresh itself puts on the bar are ignored. True when it seeked.
  bool on_position_bar(double value);
  // "DisplayEnter": while playing the clock switches between elapsed and remaining
  // time; then the status is refreshed.
  void toggle_elapsed_mode();
  // "Random": reorders the playlist (the loaded file stays and, in random order, comes
  // first); "Repeat". Both refresh the status (its line names them) and save the
  // settings; playback goes on.
  void toggle_random();
  void toggle_repeat();
  // "RefreshList": the browser reads its folder again and the playlist is rebuilt from it.
  void refresh_list();
  // 0 never, 1..4 after 10, 30, 60, 120 s (any other choice: never); restarts the count
  // and saves the settings.
  void apply_screen_off(std::int32_t choice);
  // Switches the equalizer on (reading Equalizer.xml anew) or off; saves the settings.
  void apply_equalizer(bool on);

  // A phone call connected / disconnected: pauses while a file is loaded and the user has
  // not paused; resumes what the call paused.
  void on_call_start();
  void on_call_stop();

  // Keeps the system from its idle action (suspend) while a file is loaded; null: none.
  // Held from each status refresh on, released when the chain goes.
  void set_idle_inhibitor(platform::IdleInhibitor* inhibitor) { idle_ = inhibitor; }
  // How long play_file waits for a file to open before it lets the window go on
  // (ChainOpener::wait_always: until it is open, so play_file returns with the file
  // playing), and what builds the chains (null: every format the program reads).
  void set_open_wait(std::chrono::milliseconds wait) { open_wait_ = wait; }
  void set_chain_factory(ChainOpener::Factory factory) { opener_.set_factory(std::move(factory)); }

  bool is_playing() const { return chain_ != nullptr; }
  // A file is being opened to play (the one before it may still be playing).
  bool is_opening() const { return opener_.pending(); }
  // A file plays, or one is on its way: what Stop and the skips act on.
  bool is_playing_or_opening() const { return is_playing() || is_opening(); }
  // A file is on its way with none playing meanwhile: Play has nothing more to do.
  bool is_opening_from_idle() const { return is_opening() && !is_playing(); }
  bool user_paused() const { return user_paused_; }
  bool paused_by_call() const { return call_paused_; }
  bool audiobook() const { return audiobook_; }
  bool single() const { return single_; }
  bool elapsed_mode() const { return elapsed_mode_; }
  // The path of the loaded file; empty while idle.
  const std::u16string& playing_path() const { return playing_path_; }
  Playlist& playlist() { return playlist_; }
  const Playlist& playlist() const { return playlist_; }
  audio::PlayerPCM& player() { return player_; }
  audio::EqualizerPCM& equalizer() { return equalizer_; }
  // The loaded file's title as the play panel shows it; empty while idle.
  std::u16string title() const;
  // The loaded file's reader; null while idle.
  audio::FileReader* reader() const { return chain_ ? chain_->file_reader() : nullptr; }

 private:
  // Opens the folder of `path` in the browser if it shows another, and selects its row.
  void show_in_browser(std::u16string_view path);
  // Takes the chain of the open play_file started and plays it.
  void play_opened();
  // The status line and volume, which need no file; the rest empty.
  StatusView status_without_file();
  // Shows a status while marking it as the refresh's own (the bars' reports are ignored).
  void show(const StatusView& status);
  // While a file opens with nothing playing: its name, a clock at zero, empty bars.
  void show_opening(std::u16string_view path);
  void begin_playback_ui();
  void end_playback_ui();
  // Stops the player and destroys the chain; then the browser's selection shows again.
  void release_chain();
  // Both, for every way playback ends.
  void end_playback();

  PlayerView& view_;
  Settings& settings_;
  Translate translate_;
  EqualizerFolders equalizer_folders_;
  Playlist playlist_;
  // Declared before the player: the player goes first.
  audio::EqualizerPCM equalizer_;
  audio::PlayerPCM player_;
  std::unique_ptr<audio::PlayChain> chain_;
  ChainOpener opener_;
  std::chrono::milliseconds open_wait_ = ChainOpener::wait_always;
  platform::IdleInhibitor* idle_ = nullptr;
  std::u16string playing_path_;
  bool user_paused_ = false;
  bool call_paused_ = false;
  bool audiobook_ = false;
  bool single_ = false;
  bool elapsed_mode_ = true;
  // The status refresh is putting values on the bars.
  bool showing_status_ = false;
};

}  // namespace player
