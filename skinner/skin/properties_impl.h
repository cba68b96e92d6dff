#pragma once
// A loaded skin: its property blob, kept in memory and searched in place, with the
// pictures and fonts it declares.
//
// Loading never fails: a skin that is missing, unreadable or malformed (the whole blob is
// checked once, at load) or whose pictures do not load is invalid (is_valid() false), with
// a log line saying why. Lookups on an invalid skin, and lookups of a form, control or
// kind the skin lacks, end the program through fatal_error with a report naming the skin.
// Missing properties are not errors: the entry lookups answer "not found".
//
// Nodes are blob offsets; 0 means none.
//
// Threads: main thread only (the caches and counters change with every lookup).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skinner/graphics/color.h"
#include "skinner/graphics/font.h"
#include "skinner/graphics/picture.h"
#include "skinner/graphics/point.h"
#include "skinner/skin/skin_blob.h"
#include "skinner/skin/string_translator.h"
#include "skinner/graphics/work_area.h"

namespace skinner {

class PropertiesImpl : public liba::StringTranslator {
 public:
  // The device kind is the run's (current_device_kind()).
  PropertiesImpl(std::u16string_view skin_path, Point screen_size);
  PropertiesImpl(std::u16string_view skin_path, Point screen_size, DeviceKind device);
  ~PropertiesImpl() override;
  PropertiesImpl(const PropertiesImpl&) = delete;
  PropertiesImpl& operator=(const PropertiesImpl&) = delete;

  bool is_valid() const { return valid_; }
  // True when the skin suits this program (application id, compared exactly unless
  // empty), this device kind and this screen (one of its design sizes times 1 to 4, or
  // no design size at all, or a screen of (0, 0)). Changes nothing.
  bool check_version(std::u16string_view app_id, Point screen) const;

  // The node holding the properties of control N of the form chosen for kind K, or, with
  // K empty, of the kind N. Counts one lookup. Fatal when the skin is invalid or the form,
  // control or kind is missing; with K and N both empty, 0 without a report.
  std::uint32_t find_node(std::u16string_view form_kind, std::u16string_view control_name);
  // The form variant chosen for the kind K (see choose_form). Fatal when the skin is
  // invalid or no variant suits. Counts no lookup.
  std::uint32_t find_form(std::u16string_view form_kind);
  // find_form, counting one lookup: the entry point of a form's own property lookups.
  std::uint32_t find_form_properties(std::u16string_view form_kind);

  // The same searches without reports, through the one-entry caches: 0 when not found
  // (or when the skin is invalid). choose_form visits every form whose name begins with
  // K, keeps the largest that suits the device and fits the work area (the screen when
  // its "Fullscreen" is non-zero), and writes the choice text.
  std::uint32_t choose_form(std::u16string_view form_kind);
  std::uint32_t find_control(std::u16string_view form_kind, std::u16string_view control_name);
  std::uint32_t find_kind(std::u16string_view name);

  // The form's auto-control list (fatal as find_form). An index beyond the list gives an
  // empty pair.
  std::uint32_t auto_control_count(std::u16string_view form_kind);
  std::pair<std::u16string, std::u16string> auto_control(std::u16string_view form_kind, std::uint32_t index);

  // Entry lookups on a node from the finds above. Points and picture rectangles come
  // multiplied by scale(); integers as stored.
  std::optional<std::int32_t> find_integer(std::uint32_t node, std::u16string_view key);
  std::optional<Point> find_point(std::uint32_t node, std::u16string_view key);
  std::optional<Color> find_color(std::uint32_t node, std::u16string_view key);
  std::optional<std::u16string> find_string(std::uint32_t node, std::u16string_view key);
  std::optional<Picture> find_picture(std::uint32_t node, std::u16string_view key);
  std::optional<Font> find_font(std::uint32_t node, std::u16string_view key);

  // Diagnostic counters: comparisons made by tree searches and table bisections, node
  // lookups made, and entry lookups that found their entry.
  std::uint32_t compare_counter() const { return compare_counter_; }
  std::uint32_t property_counter() const { return property_counter_; }
  std::uint32_t found_property_counter() const { return found_property_counter_; }
  void reset_counters() { compare_counter_ = property_counter_ = found_property_counter_ = 0; }

  int scale() const { return scale_; }
  Point screen_size() const { return screen_size_; }
  Point work_area_size() const { return work_area_size_; }
  DeviceKind device() const { return device_; }
  const std::u16string& skin_path() const { return skin_path_; }
  // One line per form visited by the last form choice: "+Name Size=w h Devices=d" with
  // " good_for_device" when it suits the device, or "-Name" when its name does not begin
  // with the kind.
  const std::u16string& choice_text() const { return choice_text_; }
  const std::vector<Picture>& pictures() const { return pictures_; }
  const blob::SkinBlob& blob() const { return blob_; }

 private:
  void load();
  void choose_scale();
  bool device_test() const;
  bool load_pictures_and_fonts();

  std::uint32_t find_entry(std::uint32_t node, blob::Table table, std::u16string_view key);

  [[noreturn]] void report_no_skin() const;
  [[noreturn]] void report_no_kind(std::u16string_view name) const;
  [[noreturn]] void report_no_form(std::u16string_view form_kind) const;
  [[noreturn]] void report_no_control(std::u16string_view form_kind, std::u16string_view control_name) const;

  std::uint32_t compare_counter_ = 0;
  std::uint32_t property_counter_ = 0;
  std::uint32_t found_property_counter_ = 0;
  Point work_area_size_;
  Point screen_size_;
  DeviceKind device_;
  std::vector<std::uint8_t> bytes_;
  blob::SkinBlob blob_;
  bool valid_ = false;
  std::vector<Picture> pictures_;
  std::vector<Font> fonts_;
  std::uint32_t cached_form_ = 0;
  std::u16string cached_form_kind_;
  std::uint32_t cached_control_ = 0;
  std::u16string cached_control_name_;
  std::uint32_t cached_kind_ = 0;
  std::u16string cached_kind_name_;
  std::u16string skin_path_;
  int scale_ = 1;
  std::u16string choice_text_;
};

}  // namespace skinner
