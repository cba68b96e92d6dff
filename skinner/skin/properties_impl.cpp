/*
 * Loads a skin file into memory, validates it once, chooses a scale for the screen, then loads the
 * pictures and fonts it names; lookups then read the blob in place. A lookup goes from the form
 * chosen for a kind (choose_form), to a control (find_control) or kind (find_kind), to an entry
 * found by bisecting one of the node's tables (find_entry). Each level keeps a one-entry cache,
 * and a change of form kind drops the control cache. find_node and find_form add fatal reports on
 * top of the silent searches.
 */
#include "skinner/skin/properties_impl.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "skinner/skin/skin_file.h"

namespace skinner {

using namespace blob;

namespace {

std::u16string number(std::int64_t v) { return liba::widen(std::to_string(v)); }

}  // namespace

PropertiesImpl::PropertiesImpl(std::u16string_view skin_path, Point screen_size)
    : PropertiesImpl(skin_path, screen_size, current_device_kind()) {}

PropertiesImpl::PropertiesImpl(std::u16string_view skin_path, Point screen_size, DeviceKind device)
    : work_area_size_(work_area(device, screen_size).size),
      screen_size_(screen_size),
      device_(device),
      skin_path_(skin_path) {
  load();
}

PropertiesImpl::~PropertiesImpl() = default;

void PropertiesImpl::load() {
  {
    auto out = liba::log();
    for (int t : {0, 1, 4, 2, 3}) {  // IntegerNode, PointNode, ColorNode, StringNode, PictureNode
      const std::u16string name = liba::widen(table_name[t]);
      const std::u16string size = number(entry_size[t]);
      out << u"sizeof(" << name << u")=" << size << u"\n";
      out << name << u"::Size=" << size << u"\n";
    }
  }

  SkinFile file = read_skin_file(skin_path_);
  // bytes_ owns the memory that blob_ reads in place, so it must stay unchanged while blob_ points
  // into it.
  bytes_ = std::move(file.bytes);
  if (file.status == SkinFile::Status::short_archive_entry) {
    liba::log() << u"Error: skin [" << skin_path_ << u"] failed to load from archive\n";
    return;
  }
  if (file.status == SkinFile::Status::short_file) {
    liba::log() << u"Error: skin [" << skin_path_ << u"] failed to load\n";
    return;
  }
  if (file.status == SkinFile::Status::missing) return;
  if (file.status != SkinFile::Status::loaded) {
    liba::log() << u"Error: skin [" << skin_path_ << u"] " << std::string_view(describe(file)) << u"\n";
    return;
  }

  // SkinBlob takes a 32-bit size, so a larger file is refused before the cast below.
  if (bytes_.size() > 0xFFFFFFFFu) {
    liba::log() << u"Error: skin [" << skin_path_ << u"] is malformed: too large\n";
    return;
  }
  blob_ = SkinBlob(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
  if (std::string reason = blob_.validate(); !reason.empty()) {
    liba::log() << u"Error: skin [" << skin_path_ << u"] is malformed: " << std::string_view(reason) << u"\n";
    // A blob that failed validation is replaced by an empty one, so the object holds either a
    // checked blob or none.
    blob_ = SkinBlob();
    return;
  }
  valid_ = true;
  // The scale must be chosen first, because every picture and font is built with scale_. A picture
  // that fails to load turns the skin invalid again.
  choose_scale();
  valid_ = load_pictures_and_fonts();
}

bool PropertiesImpl::device_test() const {
  const std::u16string devices = blob_.devices();
  // No device letters means every device is accepted; otherwise a smartphone needs 'S' and any
  // other device 'P'.
  if (devices.empty()) return true;
  return devices.find(device_ == DeviceKind::smartphone ? u'S' : u'P') != std::u16string::npos;
}

void PropertiesImpl::choose_scale() {
  const std::int64_t W = screen_size_.x;
  const std::int64_t H = screen_size_.y;
  // With a (0, 0) screen, or a first design size of zero width or height, scale_ stays 1.
  if ((W == 0 && H == 0) || blob_.size_width(0) == 0 || blob_.size_height(0) == 0) return;

  // Exact match first, tried only when the skin suits the device: the smallest s at which a design
  // size times s equals the screen. Example: a 800x600 screen with a 400x300 design size gives s =
  // 2.
  if (device_test()) {
    for (int s = 1; s <= 4; ++s)
      for (std::uint32_t i = 0; i < size_entry_count; ++i)
        if (W == s * std::int64_t{blob_.size_width(i)} && H == s * std::int64_t{blob_.size_height(i)}) {
          scale_ = s;
          return;
        }
  }
  // Best fit. Design sizes come from the file, so the products are taken in 128 bits.
  __int128 waste = static_cast<__int128>(W + 1) * H;
  // Waste is leftover width times H plus leftover height, so leftover width outweighs height. A
  // size exceeding the screen either way is skipped, and if none fits, scale_ stays 1. Example:
  // screen 1000x700, design 400x300: s = 1 wastes 600*700+400 = 420400, s = 2 wastes 200*700+100 =
  // 140100, s = 3 is too wide, so s = 2.
  for (int s = 1; s <= 4; ++s)
    for (std::uint32_t i = 0; i < size_entry_count; ++i) {
      const std::int64_t w = s * std::int64_t{blob_.size_width(i)};
      const std::int64_t h = s * std::int64_t{blob_.size_height(i)};
      const __int128 across = static_cast<__int128>(W - w) * H;
      if (across < 0 || H - h < 0) continue;
      if (across + (H - h) < waste) {
        waste = across + (H - h);
        scale_ = s;
      }
    }
}

bool PropertiesImpl::load_pictures_and_fonts() {
  // The name area holds the picture names, then the font descriptions; validation proved
  // each string ends inside the blob.
  std::uint32_t at = blob_.name_area();
  // Walks the name area string by string; each step passes the units and the terminator at 2 bytes
  // each, so "ab" advances 6.
  for (std::uint32_t i = 0; i < blob_.picture_count(); ++i) {
    const std::u16string name = blob_.string_at(at);
    at += static_cast<std::uint32_t>(2 * (name.size() + 1));
    Picture picture(skin_path_, name, 0, scale_);
    if (!picture.has_bitmap()) {
      liba::log() << u"PropertiesImpl::PropertiesImpl picture failed to load {" << name << u"}\n";
      // One failing picture drops every loaded picture and makes load mark the skin invalid; fonts
      // are read only after all pictures loaded.
      pictures_.clear();
      return false;
    }
    pictures_.push_back(std::move(picture));
  }
  for (std::uint32_t i = 0; i < blob_.font_count(); ++i) {
    const std::u16string description = blob_.string_at(at);
    at += static_cast<std::uint32_t>(2 * (description.size() + 1));
    Font font(scale_);
    font.set_description(description);
    fonts_.push_back(std::move(font));
  }
  return true;
}

bool PropertiesImpl::check_version(std::u16string_view app_id, Point screen) const {
  if (!valid_) return false;
  if (!device_test()) return false;
  if (!app_id.empty() && blob_.app_id() != app_id) return false;
  if (screen.x == 0 && screen.y == 0) return true;
  for (int s = 1; s <= 4; ++s)
    for (std::uint32_t i = 0; i < size_entry_count; ++i)
      if (screen.x == s * std::int64_t{blob_.size_width(i)} && screen.y == s * std::int64_t{blob_.size_height(i)})
        return true;
  // A first design size of 0x0 stands for no design size, so any screen passes.
  return blob_.size_width(0) == 0 && blob_.size_height(0) == 0;
}

// ---------------------------------------------------------------------------------------
// Searches.

std::uint32_t PropertiesImpl::find_entry(std::uint32_t node, Table table, std::u16string_view key) {
  if (node == 0 || !valid_) return 0;  // no node (an empty kind name): nothing is found
  const std::uint32_t entry = blob_.find_entry(node, table, key, compare_counter_);
  if (entry != 0) ++found_property_counter_;
  return entry;
}

std::uint32_t PropertiesImpl::choose_form(std::u16string_view form_kind) {
  if (!valid_) return 0;
  // One-entry cache by kind. A kind with no suiting form leaves the cached kind empty, so asking
  // again searches again; an empty kind always gives 0.
  if (form_kind == cached_form_kind_) return cached_form_;
  cached_form_ = 0;
  cached_form_kind_.clear();
  // A new form invalidates the control cache, since control nodes belong to that form's own
  // control tree.
  cached_control_ = 0;
  cached_control_name_.clear();
  choice_text_.clear();
  if (form_kind.empty()) return 0;

  const WorkArea area{{}, work_area_size_};
  // best starts at (0, 0), so a suiting form without a Size entry can still be chosen when nothing
  // larger fits.
  Point best{0, 0};
  // Pre-order: node, left subtree, right subtree. Ties go to the form visited later.
  std::vector<std::uint32_t> stack;
  if (blob_.form_root() != 0) stack.push_back(blob_.form_root());
  while (!stack.empty()) {
    const std::uint32_t form = stack.back();
    stack.pop_back();
    if (blob_.right(form) != 0) stack.push_back(blob_.right(form));
    if (blob_.left(form) != 0) stack.push_back(blob_.left(form));

    const std::u16string name = blob_.string_at(blob_.name(form));
    // A prefix test: kind "Main" also matches a form named "MainWide".
    if (!blob_.starts_with_at(blob_.name(form), form_kind)) {
      choice_text_ += u"-" + name + u"\n";
      continue;
    }
    // These reads go through find_entry and add to the counters. Size comes scaled by scale_, so
    // the scaled design size is what is compared below.
    const Point size = find_point(form, u"Size").value_or(Point{});
    const std::u16string devices = find_string(form, u"Devices").value_or(u"");
    const std::int32_t fullscreen = find_integer(form, u"Fullscreen").value_or(0);
    choice_text_ += u"+" + name + u" Size=" + number(size.x) + u" " + number(size.y) + u" Devices=" + devices;
    const Point limit = fullscreen != 0 ? screen_size_ : area.size;
    const char16_t letter = device_ == DeviceKind::smartphone ? u'S' : u'P';
    if (devices.empty() || devices.find(letter) != std::u16string::npos) {
      choice_text_ += u" good_for_device";
      // Wider wins, then taller at equal width; >= lets a later form of equal size replace an
      // earlier one. Example: with a 480x800 limit, 480x640 beats 320x800.
      if (size.x <= limit.x && size.y <= limit.y && (size.x > best.x || (size.x == best.x && size.y >= best.y))) {
        cached_form_ = form;
        cached_form_kind_ = std::u16string(form_kind);
        best = size;
      }
    }
    choice_text_ += u"\n";
  }
  return cached_form_;
}

std::uint32_t PropertiesImpl::find_control(std::u16string_view form_kind, std::u16string_view control_name) {
  const std::uint32_t form = choose_form(form_kind);
  if (form == 0) return 0;
  // The cache survives while the same form kind is asked, since choose_form clears it on any form
  // change.
  if (control_name == cached_control_name_ && cached_control_ != 0) return cached_control_;
  cached_control_name_.clear();
  cached_control_ = blob_.find_in_tree(blob_.control_root(form), control_name, compare_counter_);
  // Only a found control is cached, so a missing name is searched again each time.
  if (cached_control_ != 0) cached_control_name_ = std::u16string(control_name);
  return cached_control_;
}

std::uint32_t PropertiesImpl::find_kind(std::u16string_view name) {
  if (!valid_) return 0;
  if (name == cached_kind_name_) return cached_kind_;
  cached_kind_name_.clear();
  cached_kind_ = blob_.find_in_tree(blob_.kind_root(), name, compare_counter_);
  if (cached_kind_ != 0) cached_kind_name_ = std::u16string(name);
  return cached_kind_;
}

std::uint32_t PropertiesImpl::find_node(std::u16string_view form_kind, std::u16string_view control_name) {
  ++property_counter_;
  // report_no_skin does not return, so the searches below run only on a valid skin.
  if (!valid_) report_no_skin();
  if (!form_kind.empty()) {
    const std::uint32_t node = find_control(form_kind, control_name);
    if (node == 0) report_no_control(form_kind, control_name);
    return node;
  }
  // Both names empty: the lookup is counted but yields node 0, which find_entry treats as no node.
  if (control_name.empty()) return 0;
  const std::uint32_t node = find_kind(control_name);
  if (node == 0) report_no_kind(control_name);
  return node;
}

std::uint32_t PropertiesImpl::find_form(std::u16string_view form_kind) {
  if (!valid_) report_no_skin();
  const std::uint32_t form = choose_form(form_kind);
  // For a non-empty kind, choose_form has just rewritten choice_text_ for it, so the report lists
  // this search's forms.
  if (form == 0) report_no_form(form_kind);
  return form;
}

std::uint32_t PropertiesImpl::find_form_properties(std::u16string_view form_kind) {
  ++property_counter_;
  return find_form(form_kind);
}

std::uint32_t PropertiesImpl::auto_control_count(std::u16string_view form_kind) {
  return blob_.auto_count(find_form(form_kind));
}

std::pair<std::u16string, std::u16string> PropertiesImpl::auto_control(std::u16string_view form_kind,
                                                                      std::uint32_t index) {
  const std::uint32_t form = find_form(form_kind);
  // The form's auto_count bounds the index, and validation proved each listed name and type ends
  // inside the blob.
  if (index >= blob_.auto_count(form)) return {};
  return {blob_.string_at(blob_.auto_name(form, index)), blob_.string_at(blob_.auto_type(form, index))};
}

// ---------------------------------------------------------------------------------------
// Entry lookups.

std::optional<std::int32_t> PropertiesImpl::find_integer(std::uint32_t node, std::u16string_view key) {
  const std::uint32_t e = find_entry(node, Table::Integer, key);
  if (e == 0) return std::nullopt;
  return blob_.i32(e + integer_value);
}

std::optional<Point> PropertiesImpl::find_point(std::uint32_t node, std::u16string_view key) {
  const std::uint32_t e = find_entry(node, Table::Point, key);
  if (e == 0) return std::nullopt;
  return Point(blob_.i16(e + point_x), blob_.i16(e + point_x + 2)) * scale_;
}

std::optional<Color> PropertiesImpl::find_color(std::uint32_t node, std::u16string_view key) {
  const std::uint32_t e = find_entry(node, Table::Color, key);
  if (e == 0) return std::nullopt;
  return Color{blob_.u8(e + color_bytes), blob_.u8(e + color_bytes + 1), blob_.u8(e + color_bytes + 2),
               blob_.u8(e + color_bytes + 3)};
}

std::optional<std::u16string> PropertiesImpl::find_string(std::uint32_t node, std::u16string_view key) {
  const std::uint32_t e = find_entry(node, Table::String, key);
  if (e == 0) return std::nullopt;
  return blob_.string_at(blob_.u16(e + string_value));
}

std::optional<Picture> PropertiesImpl::find_picture(std::uint32_t node, std::u16string_view key) {
  const std::uint32_t e = find_entry(node, Table::Picture, key);
  if (e == 0) return std::nullopt;
  // Validation checked the index below picture_count, and a valid skin has loaded one picture per
  // name, so the index is in range for pictures_.
  Picture picture = pictures_[blob_.u8(e + picture_index)];
  auto corner = [&](std::uint32_t i) {
    // Corners are unsigned 16-bit pairs, 4 bytes per corner, each multiplied by scale_.
    return Point(blob_.u16(e + picture_points + 4 * i), blob_.u16(e + picture_points + 4 * i + 2)) * scale_;
  };
  picture.set_points(corner(0), corner(1), corner(2), corner(3));
  picture.set_fill_mode(blob_.u8(e + picture_fill));
  return picture;
}

std::optional<Font> PropertiesImpl::find_font(std::uint32_t node, std::u16string_view key) {
  const std::uint32_t e = find_entry(node, Table::Font, key);
  if (e == 0) return std::nullopt;
  // Font indices were checked below font_count, and fonts_ holds one font per description.
  return fonts_[blob_.u32(e + font_index)];
}

// ---------------------------------------------------------------------------------------
// Fatal reports.

void PropertiesImpl::report_no_skin() const {
  liba::fatal_error(u"report_no_skin", u"Skin file {" + skin_path_ + u"} was invalid, but no check_version performed");
}

void PropertiesImpl::report_no_kind(std::u16string_view name) const {
  liba::fatal_error(u"report_no_form", u"Skin file {" + skin_path_ + u"} has no kind {" + std::u16string(name) + u"}");
}

void PropertiesImpl::report_no_form(std::u16string_view form_kind) const {
  liba::fatal_error(u"report_no_form", u"Skin file {" + skin_path_ + u"} has no form {" + std::u16string(form_kind) +
                                           u"} for workarea_size=" + number(work_area_size_.x) + u" " +
                                           number(work_area_size_.y) + u". list of all forms:\n" + choice_text_);
}

void PropertiesImpl::report_no_control(std::u16string_view form_kind, std::u16string_view control_name) const {
  liba::fatal_error(u"report_no_control", u"Skin file {" + skin_path_ + u"} form {" + std::u16string(form_kind) +
                                              u"} has no control {" + std::u16string(control_name) + u"}");
}

}  // namespace skinner
