#pragma once
// Typed skin lookups by (form kind, control name, key, default), joined with the current
// language: every string that comes out of the skin, and every text asked for by key,
// passes through the language table.
//
// Control-level getters find the node with PropertiesImpl::find_node (K, N); a kind's
// properties are read with K empty and N the kind's name. Form-level getters take (K,
// key, default). A missing form, control or kind is fatal; a missing property returns the
// default exactly as passed (not translated, not scaled).
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "skinner/graphics/color.h"
#include "skinner/graphics/cursor.h"
#include "skinner/graphics/font.h"
#include "skinner/graphics/picture.h"
#include "skinner/graphics/point.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/string_translator.h"
#include "skinner/graphics/work_area.h"

namespace skinner {

class Properties {
 public:
  // Loads the skin for the screen, with an empty language. The device kind is the run's.
  Properties(std::u16string_view skin_path, Point screen_size);
  Properties(std::u16string_view skin_path, Point screen_size, DeviceKind device);
  // Destroys the language, then the skin.
  ~Properties();
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  // Replaces the skin by a newly loaded one, then refresh_skin().
  void load_skin(std::u16string_view skin_path, Point screen_size);
  bool check_version(std::u16string_view app_id, Point screen_size) const;
  bool is_valid() const { return impl_->is_valid(); }

  // False when the file cannot be opened (the language stays); otherwise the new
  // language replaces the old, refresh_skin() runs, and true.
  bool set_language(std::u16string_view path);
  std::u16string translate(std::u16string_view key, std::u16string_view default_text) const;
  // Translates the text in place; the text is its own default.
  void translate(std::u16string& text) const;
  const std::u16string& language_path() const { return language_->path(); }

  Color get_color(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key, Color default_value);
  // The value translated (the value is its own default).
  std::u16string get_string(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key,
                            std::u16string_view default_value);
  // Value times scale(); get_raw_int as stored.
  std::int32_t get_int(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key,
                       std::int32_t default_value);
  std::int32_t get_raw_int(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key,
                           std::int32_t default_value);
  Point get_point(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key, Point default_value);
  // The cursor named by a string entry; a name not in the cursor table gives the default.
  Cursor get_cursor(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key,
                    Cursor default_value);
  Picture get_picture(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key,
                      const Picture& default_value);
  Font get_font(std::u16string_view form_kind, std::u16string_view name, std::u16string_view key,
                const Font& default_value);

  // A form's own properties: integers not scaled, points and pictures scaled.
  std::int32_t get_form_int(std::u16string_view form_kind, std::u16string_view key, std::int32_t default_value);
  Point get_form_point(std::u16string_view form_kind, std::u16string_view key, Point default_value);
  Picture get_form_picture(std::u16string_view form_kind, std::u16string_view key, const Picture& default_value);
  std::uint32_t auto_control_count(std::u16string_view form_kind);
  // (control name, type name); an empty pair beyond the list.
  std::pair<std::u16string, std::u16string> auto_control(std::u16string_view form_kind, std::uint32_t index);

  // Logs the skin path, resets the skin's counters, asks every living Refreshable of
  // these properties to refresh, then logs the time taken and the counters.
  void refresh_skin();

  int scale() const { return impl_->scale(); }
  PropertiesImpl& impl() { return *impl_; }
  const PropertiesImpl& impl() const { return *impl_; }

 private:
  DeviceKind device_;
  std::unique_ptr<PropertiesImpl> impl_;
  std::unique_ptr<liba::StringTranslator> language_;
};

}  // namespace skinner
