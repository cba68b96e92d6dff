#include "player/control_files.h"

#include <algorithm>
#include <numeric>

#include "foundation/file_info.h"
#include "foundation/paths.h"
#include "player/bookmarks.h"
#include "player/browser_texts.h"
#include "player/folder_caption.h"
#include "player/path_key.h"
#include "player/path_order.h"
#include "player/play_menu.h"
#include "player/shown_name.h"
#include "skinner/controls/container.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/form_services.h"
#include "skinner/graphics/canvas_impl.h"

namespace player {

namespace {

using skinner::Point;

// Rows the Left and Right keys move the selection by.
constexpr std::int32_t rows_per_side_key = 10;

constexpr std::int32_t icon_column = 0;
constexpr std::int32_t indent_column = 1;
constexpr std::int32_t name_column = 2;
constexpr std::int32_t columns = 3;

// The folder above: the text up to its last '/' (after one trailing separator went),
// without that '/'. Only '/' separates here: a '\' is part of a Linux name. A top-level
// folder gives the empty path, which open_folder turns into the root.
std::u16string folder_above(std::u16string_view folder) {
  const std::u16string trimmed = os::strip_trailing_separator(folder);
  const std::size_t separator = trimmed.rfind(u'/');
  if (separator == std::u16string::npos) return {};
  return os::strip_trailing_separator(std::u16string_view(trimmed).substr(0, separator + 1));
}

}  // namespace

ControlFiles::ControlFiles(skinner::Container& parent, std::u16string_view name, skinner::SkinBinding binding)
    : ControlGrid(parent, name, binding) {
  read_browser_skin_values();
}

ControlFiles::~ControlFiles() = default;

void ControlFiles::set_caption(skinner::ControlFrame* frame) {
  caption_ = frame;
  if (!folder_.empty()) update_caption();
}

void ControlFiles::set_bookmarks(const Bookmarks* bookmarks) { bookmarks_ = bookmarks; }

void ControlFiles::refresh() { reload(selected_path()); }

void ControlFiles::open_folder(std::u16string_view path) {
  const std::u16string left = os::strip_trailing_separator(folder_);
  std::u16string wanted = os::strip_trailing_separator(path);
  // Anything but an existing folder (a file, a link to nothing, a folder gone since it
  // was listed) gives the root.
  if (!os::FileInfo(wanted).is_directory()) wanted = std::u16string(1, u'/');
  // Another folder starts at its top; the selection below scrolls as far as it needs.
  if (wanted != folder_) vertical_bar().set_position(0);
  folder_ = std::move(wanted);
  reload(left);
  update_caption();
}

void ControlFiles::select_path(std::u16string_view path) { select_row(row_of(path)); }

std::u16string ControlFiles::selected_path() const {
  const std::int32_t row = selected_row();
  return row >= 0 && row < row_count() ? path_at(row) : std::u16string();
}

FileRow ControlFiles::row_at(std::int32_t index) const {
  if (index < 0 || index >= row_count()) return {};
  const Entry& entry = rows_[static_cast<std::size_t>(index)];
  FileRow row;
  row.path = path_at(index);
  row.name = entry.kind == FileKind::up ? entry.name : shown_name(entry.name);
  // Asked now rather than at listing time: a folder of thousands of files opens without
  // a query per file. A file gone since gives 0 bytes, an empty text.
  if (entry.kind == FileKind::file) row.size_text = file_size_text(os::FileInfo(row.path).size());
  row.kind = entry.kind;
  return row;
}

bool ControlFiles::is_root() const { return folder_ == u"/" || folder_ == u"\\"; }

void ControlFiles::update_caption() {
  if (caption_ != nullptr) caption_->set_text(folder_caption_text(*caption_, folder_, is_root()));
}

std::int32_t ControlFiles::row_count() const { return static_cast<std::int32_t>(rows_.size()); }

std::int32_t ControlFiles::column_count() const { return columns; }

std::int32_t ControlFiles::column_width(std::int32_t column) const {
  switch (column) {
    case icon_column: return icon_width_;
    case indent_column: return indent_width_;
    default: return -1;
  }
}

void ControlFiles::paint_cell(std::int32_t column, std::int32_t row, skinner::CanvasImpl& canvas, Point position,
                              Point size, bool selected, bool highlighted) {
  if (row < 0 || row >= row_count()) return;
  const Entry& entry = rows_[static_cast<std::size_t>(row)];
  const skinner::Look& look = cell_look(selected, highlighted);
  switch (column) {
    case icon_column: {
      // One background for the whole row, so that a framed look frames the row, not
      // each of its cells.
      canvas.draw_picture(look.picture, position, {column_offsets().back(), size.y});
      const skinner::Picture* icon = icon_of(entry.kind);
      if (icon == nullptr || !icon->has_bitmap()) break;
      const Point icon_size = icon->size();
      canvas.push_clip(position, size);
      canvas.draw_picture(*icon, position + Point{(size.x - icon_size.x) / 2, (size.y - icon_size.y) / 2}, icon_size);
      canvas.pop_clip();
      break;
    }
    case name_column: {
      const std::u16string name = entry.kind == FileKind::up ? entry.name : shown_name(entry.name);
      canvas.draw_text_ellipsis(font_or_default(look.font), name, look.colour, position, size, 0, 1);
      break;
    }
    default: break;
  }
}

bool ControlFiles::raise_cell_clicked(const skinner::CellEvent& event) { return act_on_row(event, false); }

bool ControlFiles::raise_cell_context(const skinner::CellEvent& event) { return act_on_row(event, true); }

bool ControlFiles::on_key_down(skinner::Key key) {
  switch (key) {
    case skinner::Key::enter:
      // A short press acts at once; the grid's hold timer never starts, so a held key
      // does not offer the menu a second time.
      return act_on_row(skinner::CellEvent{-1, selected_row(), {}, {}, false}, false);
    case skinner::Key::left: return move_selection(-rows_per_side_key);
    case skinner::Key::right: return move_selection(rows_per_side_key);
    case skinner::Key::escape:
      if (is_root()) break;
      send(u"PickUp");
      return true;
    default: break;
  }
  return ControlGrid::on_key_down(key);
}

void ControlFiles::set_rect(Point position, Point size) {
  ControlGrid::set_rect(position, size);
  const std::int32_t row = selected_row();
  if (row >= 0 && row < row_count()) make_row_visible(row);
}

void ControlFiles::refresh_skin() {
  ControlGrid::refresh_skin();
  read_browser_skin_values();
}

bool ControlFiles::on_file(const std::u16string& path) {
  if (is_playable(path) && path.size() > prefix_.size())
    listed_.push_back({path.substr(prefix_.size()), FileKind::file});
  return true;
}

bool ControlFiles::on_folder(const std::u16string& path) {
  if (path.size() > prefix_.size()) listed_.push_back({path.substr(prefix_.size()), FileKind::folder});
  return true;
}

void ControlFiles::read_browser_skin_values() {
  // A negative width would make the column flexible.
  icon_width_ = std::max(skin_scaled_int(u"IconWidth", icon_width_), 0);
  indent_width_ = std::max(skin_scaled_int(u"IndentWidth", indent_width_), 0);
  icon_up_ = skin_picture(u"IconUp", skinner::Picture());
  icon_folder_ = skin_picture(u"IconFolder", skinner::Picture());
  icon_file_ = skin_picture(u"IconAudioFile", skinner::Picture());
}

void ControlFiles::reload(std::u16string_view path) {
  // Swapped out rather than cleared: a folder of 50,000 entries leaves no storage behind.
  std::vector<Entry>().swap(rows_);
  up_path_.clear();
  prefix_.clear();
  if (!folder_.empty()) {
    prefix_ = os::path_join(folder_, u"");
    if (!is_root()) {
      up_path_ = folder_above(folder_);
      rows_.push_back({u"...", FileKind::up});
    }
    find(folder_, u"*", u"*", false);

    // Folders before files, each by name in the path order; every name is made a key
    // once, and equal keys (names that differ only in case) fall back to the names
    // themselves, so the order never depends on the listing's.
    std::vector<PathKey> keys;
    keys.reserve(listed_.size());
    for (const Entry& entry : listed_) keys.emplace_back(entry.name);
    std::vector<std::uint32_t> order(listed_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const Entry &x = listed_[a], &y = listed_[b];
      if (x.kind != y.kind) return x.kind < y.kind;
      if (keys[a] < keys[b]) return true;
      if (keys[b] < keys[a]) return false;
      return x.name < y.name;
    });
    rows_.reserve(rows_.size() + listed_.size());
    for (std::uint32_t i : order) rows_.push_back(std::move(listed_[i]));
    std::vector<Entry>().swap(listed_);
  }

  // The old highlight names a row of the old list. The grid's own layout: the old
  // selected index means nothing in the new rows.
  set_highlighted_cell({});
  ControlGrid::set_rect(position(), size());
  const std::int32_t row = row_of(path);
  if (row != selected_row()) {
    select_row(row);
  } else if (row >= 0) {
    // The same index now holds another row: whoever shows the selected row hears of it.
    selection_changed();
    make_row_visible(row);
  }
  invalidate();
}

std::int32_t ControlFiles::row_of(std::u16string_view path) const {
  if (rows_.empty()) return -1;
  // Every row but the up row is the prefix and its name.
  if (path.size() > prefix_.size() && path.substr(0, prefix_.size()) == prefix_) {
    const std::u16string_view name = path.substr(prefix_.size());
    for (std::size_t i = rows_.size() - 1; i >= 1; --i)
      if (rows_[i].kind != FileKind::up && rows_[i].name == name) return static_cast<std::int32_t>(i);
  }
  return 0;
}

std::u16string ControlFiles::path_at(std::int32_t index) const {
  const Entry& entry = rows_[static_cast<std::size_t>(index)];
  return entry.kind == FileKind::up ? up_path_ : prefix_ + entry.name;
}

bool ControlFiles::act_on_row(const skinner::CellEvent& event, bool context) {
  const std::int32_t row = event.row;
  if (row < 0 || row >= row_count()) return false;
  const Point point = event.received_point;
  const bool has_point = point != Point{};
  if (has_point && !point_in_row(row, point)) return false;
  // The commands act on the selected row: it must be the row they were offered for, also
  // when a tap went down on one row and came up on another.
  select_row(row);
  switch (rows_[static_cast<std::size_t>(row)].kind) {
    case FileKind::up: send(u"PickUp"); break;
    case FileKind::folder:
      if (!context) {
        send(u"PickFolder");
        break;
      }
      [[fallthrough]];
    case FileKind::file: {
      Point at = point;
      if (!has_point) {
        // Beside the row: one row height into the name column, at the row's middle.
        Point cell, size;
        cell_rect(name_column, row, cell, size);
        at = {skinner::clamp32(std::int64_t{cell.x} + item_height()),
              skinner::clamp32(std::int64_t{cell.y} + item_height() / 2)};
      }
      show_play_menu(row, at);
      break;
    }
    case FileKind::none: break;
  }
  return true;
}

void ControlFiles::show_play_menu(std::int32_t row, Point point) {
  const FileKind kind = rows_[static_cast<std::size_t>(row)].kind;
  const bool bookmarked = kind == FileKind::file && bookmarks_ != nullptr && bookmarks_->contains(path_at(row));
  const std::vector<skinner::MenuEntry> entries = play_menu(properties(), kind, bookmarked);
  // The menu runs a loop of its own; only the chosen id is used after it.
  const skinner::MenuEntry chosen = parent().services().context_menu(entries, point);
  send(chosen.id);
}

bool ControlFiles::point_in_row(std::int32_t row, Point point) const {
  Point cell, size;
  cell_rect(icon_column, row, cell, size);
  const Point left = painter().position();
  return point.x >= left.x && std::int64_t{point.x} < std::int64_t{left.x} + painter().size().x && point.y >= cell.y &&
         std::int64_t{point.y} < std::int64_t{cell.y} + size.y;
}

bool ControlFiles::move_selection(std::int32_t delta) {
  const std::int32_t rows = row_count();
  if (rows <= 0) return false;
  const std::int64_t target = std::clamp<std::int64_t>(std::int64_t{selected_row()} + delta, 0, rows - 1);
  select_row(static_cast<std::int32_t>(target));
  set_highlighted_cell({});
  make_row_visible(static_cast<std::int32_t>(target));
  invalidate();
  return true;
}

void ControlFiles::send(std::u16string_view command) { parent().on_action(command); }

const skinner::Picture* ControlFiles::icon_of(FileKind kind) const {
  switch (kind) {
    case FileKind::up: return &icon_up_;
    case FileKind::folder: return &icon_folder_;
    case FileKind::file: return &icon_file_;
    case FileKind::none: break;
  }
  return nullptr;
}

}  // namespace player
