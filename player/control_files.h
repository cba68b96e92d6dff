#pragma once
// The main form's file list ("lstFiles"): one folder at a time, as an up row ("..."), the
// subfolders and the playable files (is_playable), each sort in name order, every row
// with the icon of its kind and its name. A tap or the action key on a row goes up
// ("PickUp"), opens a folder ("PickFolder") or offers the play menu (play_menu.h) at the
// tap point or beside the row; a tap-and-hold or the Apps key offers the menu for folders
// too. Each command, and the id chosen in the menu (empty when it was dismissed), climbs
// the listener chain as on_action, where the main form acts on it.
//
// The browser keeps the folder caption up to date (set_caption) and lets the controller
// and the settings read and set the current folder and the selected row. A folder that
// cannot be read shows only its up row; a folder that does not exist (or is no folder)
// gives the root. Nothing is reported to the user.
//
// Opening a folder costs one listing and no query per entry: sizes are asked for only
// when row_at wants a row's size text, and only the visible rows are painted.
//
// Threads: main thread only; the finder's callbacks run inside refresh.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/finder.h"
#include "player/file_row.h"
#include "skinner/controls/control_grid.h"
#include "skinner/controls/grid_selection_strategy_single_row.h"
#include "skinner/graphics/picture.h"

namespace skinner {
class ControlFrame;
}

namespace player {

class Bookmarks;

class ControlFiles : public skinner::ControlGrid,
                     public skinner::GridSelectionStrategySingleRow,
                     public os::Finder {
 public:
  // No folder and no rows until the first open_folder. Reads the grid's skin values, then
  // "IconWidth", "IndentWidth" and the icons "IconUp", "IconFolder", "IconAudioFile".
  ControlFiles(skinner::Container& parent, std::u16string_view name, skinner::SkinBinding binding);
  ~ControlFiles() override;

  // The frame whose text shows the current folder (the form's "frmFolder"); null for
  // none. It must outlive the browser or be unset first.
  void set_caption(skinner::ControlFrame* frame);
  // The resume points that turn "Menu_Play_audiobook" into "Menu_Resume_audiobook" for a
  // bookmarked file; null for none. They must outlive the browser or be unset first.
  void set_bookmarks(const Bookmarks* bookmarks);

  // Reads the current folder again, keeping the selected path selected when it is still
  // there (else row 0).
  void refresh();
  // Shows the folder (one trailing separator ignored), or the root when it is not an
  // existing folder; the folder just left is selected when it is a row (after going up),
  // else row 0. Updates the caption.
  void open_folder(std::u16string_view path);
  // Selects the last row from the second on whose path equals `path` exactly; row 0
  // without a match or for an empty path; none (-1) without rows.
  void select_path(std::u16string_view path);
  // The selected row's path; empty when no row is selected.
  std::u16string selected_path() const;
  // The folder shown, without a trailing separator ("/" at the root); empty before the
  // first open_folder.
  const std::u16string& current_folder() const { return folder_; }
  // The row at the index, its size text read now; a row of kind none out of range.
  FileRow row_at(std::int32_t index) const;
  // The current folder is the root ("/" or "\").
  bool is_root() const;
  // Sets the caption's text for the current folder again (after the frame was resized).
  void update_caption();

  std::int32_t icon_width() const { return icon_width_; }
  std::int32_t indent_width() const { return indent_width_; }

  // The grid's side.
  std::int32_t row_count() const override;
  std::int32_t column_count() const override;
  // Icon, indent, then the name, which takes the rest of the row.
  std::int32_t column_width(std::int32_t column) const override;
  // Column 0: the row's background in its state look across the whole row, then the
  // icon of its kind centred in the cell; column 2: the name in the look's font and
  // colour, cut with an ellipsis when it does not fit.
  void paint_cell(std::int32_t column, std::int32_t row, skinner::CanvasImpl& canvas, skinner::Point position,
                  skinner::Point size, bool selected, bool highlighted) override;
  // A tap on a row: its activation. Not passed on.
  bool raise_cell_clicked(const skinner::CellEvent& event) override;
  // A tap-and-hold, a held action key or the Apps key: the row's context. Not passed on.
  bool raise_cell_context(const skinner::CellEvent& event) override;
  // Return activates the selected row; Left and Right move the selection ten rows;
  // Escape goes up (not at the root); the rest is the grid's.
  bool on_key_down(skinner::Key key) override;
  // The grid's layout; the selected row stays in view when the list changes size (it
  // shrinks while a file plays, and a folder may be opened before the first layout).
  void set_rect(skinner::Point position, skinner::Point size) override;
  // The grid's values, then the browser's (each width with its current value as default).
  void refresh_skin() override;

 private:
  // A row as kept: the entry's name alone (its path is the current folder joined with
  // it), or "..." for the up row, whose path is kept apart.
  struct Entry {
    std::u16string name;
    FileKind kind = FileKind::none;
  };

  bool on_file(const std::u16string& path) override;
  bool on_folder(const std::u16string& path) override;

  void read_browser_skin_values();
  // Lists the current folder into sorted rows, lays the grid out and selects `path`.
  void reload(std::u16string_view path);
  // The row select_path would select.
  std::int32_t row_of(std::u16string_view path) const;
  std::u16string path_at(std::int32_t index) const;
  // The row's activation (context: a folder also gets the menu) for a row event; the
  // received point (0, 0) stands for none, and a point outside the row is ignored.
  bool act_on_row(const skinner::CellEvent& event, bool context);
  void show_play_menu(std::int32_t row, skinner::Point point);
  bool point_in_row(std::int32_t row, skinner::Point point) const;
  // Moves the selection by `delta` rows, held to the rows; false without rows.
  bool move_selection(std::int32_t delta);
  void send(std::u16string_view command);
  const skinner::Picture* icon_of(FileKind kind) const;

  std::u16string folder_;
  // The current folder joined with an empty name: a row's path is this and its name.
  std::u16string prefix_;
  std::u16string up_path_;
  std::vector<Entry> rows_;
  // Filled by the finder's callbacks during a listing.
  std::vector<Entry> listed_;
  skinner::ControlFrame* caption_ = nullptr;
  const Bookmarks* bookmarks_ = nullptr;
  std::int32_t icon_width_ = 1;
  std::int32_t indent_width_ = 0;
  skinner::Picture icon_up_;
  skinner::Picture icon_folder_;
  skinner::Picture icon_file_;
};

}  // namespace player
