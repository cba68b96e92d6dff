#pragma once
// What the player controller changes on the main form and asks of it: the file browser,
// the idle and playing layouts, the soft keys, the play panel's texts and bars, the
// screen-off interval, the status timer and the settings file. The main form implements
// it; tests put a recording fake in its place.
//
// Threads: the user-interface thread only.
#include <string>
#include <string_view>

#include "player/file_row.h"

namespace player {

// The one of the three soft keys "Play", "Pause" and "Resume" that is shown; none hides
// all three.
enum class SoftKey { none, play, pause, resume };

// What the play panel and the status line show while a file is loaded.
struct StatusView {
  std::u16string status_line;  // "frmStatus"
  std::u16string clock;        // "btnClock"
  std::u16string title;        // "frmTitle"
  std::u16string format;       // "frmInfo"
  double volume = 0.0;         // "pbVolume"
  double left = 0.0;           // "pbLeft"
  double right = 0.0;          // "pbRight"
  double position = 0.0;       // "pbPosition"
  bool operator==(const StatusView&) const = default;
};

class PlayerView {
 public:
  virtual ~PlayerView() = default;

  // The file browser: its folder (without a trailing separator), its selected row (kind
  // none without one), opening a folder, selecting the row of a path, reading the folder
  // again.
  virtual std::u16string browser_folder() = 0;
  virtual FileRow browser_selected_row() = 0;
  virtual void browser_open_folder(std::u16string_view folder) = 0;
  virtual void browser_select(std::u16string_view path) = 0;
  virtual void browser_refresh() = 0;

  // Playing: the list disabled in the rectangle of "lstFiles_playsize", the play panel
  // shown and its levels panel focused. Idle: the list enabled in the rectangle of
  // "lstFiles_bigsize", the play panel hidden.
  virtual void show_playing(bool playing) = 0;
  virtual void show_soft_key(SoftKey key) = 0;
  // Texts are replaced, and bars set, only where they differ from what is shown. Setting
  // "pbPosition" or "pbVolume" reports the new value back as the bars do.
  virtual void show_status(const StatusView& status) = 0;
  // "chkVolume": checked while the volume is above 0.
  virtual void show_volume_on(bool on) = 0;
  // The file list's selection handler: while the play panel is hidden, "frmStatus" shows
  // the selected file's size (empty for other rows).
  virtual void show_selected_size() = 0;

  // The power manager: seconds without activity before the screen goes off (0 never),
  // and a restart of its count.
  virtual void set_screen_off_interval(double seconds) = 0;
  virtual void restart_screen_off_count() = 0;
  // The 0.2 s timer that calls PlayerController::on_timer: armed only while a file is
  // loaded, so that an idle player sleeps. Idempotent.
  virtual void run_status_timer(bool run) = 0;
  // Writes Settings.xml with everything as it is now.
  virtual void save_settings() = 0;
};

}  // namespace player
