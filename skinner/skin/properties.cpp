/*
 * Properties owns a skin (PropertiesImpl) and a language table (StringTranslator) side by side.
 * Each getter finds a node with find_node or find_form_properties, asks the skin for a typed value
 * and falls back to the caller's default when none is found. Strings are also passed through the
 * language table. Loading a skin or a language replaces the owned object and then calls
 * refresh_skin, which asks every living Refreshable bound to this Properties to reload.
 */
#include "skinner/skin/properties.h"

#include <vector>

#include "foundation/log.h"
#include "platform/system/system.h"
#include "skinner/skin/refreshable.h"

namespace skinner {

// Uses the device kind of the running system.
Properties::Properties(std::u16string_view skin_path, Point screen_size)
    : Properties(skin_path, screen_size, current_device_kind()) {}

Properties::Properties(std::u16string_view skin_path, Point screen_size, DeviceKind device)
    : device_(device),
      impl_(std::make_unique<PropertiesImpl>(skin_path, screen_size, device)),
      language_(std::make_unique<liba::StringTranslator>()) {}

Properties::~Properties() {
  language_.reset();
  impl_.reset();
}

void Properties::load_skin(std::u16string_view skin_path, Point screen_size) {
  // The new skin is built in full before it replaces the old one, so the old impl_ stays in place
  // if construction throws.
  auto fresh = std::make_unique<PropertiesImpl>(skin_path, screen_size, device_);
  impl_ = std::move(fresh);
  refresh_skin();
}

bool Properties::check_version(std::u16string_view app_id, Point screen_size) const {
  return impl_->check_version(app_id, screen_size);
}

bool Properties::set_language(std::u16string_view path) {
  auto fresh = std::make_unique<liba::StringTranslator>();
  // A failed load keeps the current language and triggers no refresh.
  if (!fresh->load(path)) return false;
  language_ = std::move(fresh);
  refresh_skin();
  return true;
}

std::u16string Properties::translate(std::u16string_view key, std::u16string_view default_text) const {
  return language_->translate(key, default_text);
}

// The text serves as both key and default, so untranslated text stays as it was.
void Properties::translate(std::u16string& text) const { text = language_->translate(text, text); }

Color Properties::get_color(std::u16string_view k, std::u16string_view n, std::u16string_view key, Color d) {
  return impl_->find_color(impl_->find_node(k, n), key).value_or(d);
}

std::u16string Properties::get_string(std::u16string_view k, std::u16string_view n, std::u16string_view key,
                                      std::u16string_view d) {
  auto value = impl_->find_string(impl_->find_node(k, n), key);
  if (!value) return std::u16string(d);
  // The stored string is itself a translation key with itself as the default, so skin text is
  // localised when the language table has it.
  return language_->translate(*value, *value);
}

// The stored value is multiplied by the skin's scale, for example 10 with scale 2 gives 20;
// get_raw_int returns it unscaled.
std::int32_t Properties::get_int(std::u16string_view k, std::u16string_view n, std::u16string_view key, std::int32_t d) {
  auto value = impl_->find_integer(impl_->find_node(k, n), key);
  if (!value) return d;
  // Wraps like the 32-bit product it is, rather than overflowing, for any stored value.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value) * static_cast<std::uint32_t>(impl_->scale()));
}

std::int32_t Properties::get_raw_int(std::u16string_view k, std::u16string_view n, std::u16string_view key,
                                     std::int32_t d) {
  return impl_->find_integer(impl_->find_node(k, n), key).value_or(d);
}

Point Properties::get_point(std::u16string_view k, std::u16string_view n, std::u16string_view key, Point d) {
  return impl_->find_point(impl_->find_node(k, n), key).value_or(d);
}

Cursor Properties::get_cursor(std::u16string_view k, std::u16string_view n, std::u16string_view key, Cursor d) {
  auto value = impl_->find_string(impl_->find_node(k, n), key);
  if (!value) return d;
  // A missing key and a name that cursor_from_name does not recognise both yield d.
  return cursor_from_name(*value).value_or(d);
}

Picture Properties::get_picture(std::u16string_view k, std::u16string_view n, std::u16string_view key,
                                const Picture& d) {
  auto value = impl_->find_picture(impl_->find_node(k, n), key);
  // A found picture is moved out of the optional; otherwise d is copied.
  return value ? std::move(*value) : d;
}

Font Properties::get_font(std::u16string_view k, std::u16string_view n, std::u16string_view key, const Font& d) {
  auto value = impl_->find_font(impl_->find_node(k, n), key);
  return value ? std::move(*value) : d;
}

// Form values come from the form's own properties, found by k alone, not from a node named by two
// keys.
std::int32_t Properties::get_form_int(std::u16string_view k, std::u16string_view key, std::int32_t d) {
  return impl_->find_integer(impl_->find_form_properties(k), key).value_or(d);
}

Point Properties::get_form_point(std::u16string_view k, std::u16string_view key, Point d) {
  return impl_->find_point(impl_->find_form_properties(k), key).value_or(d);
}

Picture Properties::get_form_picture(std::u16string_view k, std::u16string_view key, const Picture& d) {
  auto value = impl_->find_picture(impl_->find_form_properties(k), key);
  return value ? std::move(*value) : d;
}

std::uint32_t Properties::auto_control_count(std::u16string_view k) { return impl_->auto_control_count(k); }

std::pair<std::u16string, std::u16string> Properties::auto_control(std::u16string_view k, std::uint32_t index) {
  return impl_->auto_control(k, index);
}

void Properties::refresh_skin() {
  const double start = platform::sys::seconds_since_start();
  liba::log() << u"Properties::refresh_skin() " << impl_->skin_path() << u"\n";
  // The counters start at zero so that the numbers logged below cover only this refresh.
  impl_->reset_counters();
  // A refresh may create or destroy other objects; each is asked only while it lives.
  const std::vector<Refreshable*> objects = Refreshable::living();
  for (Refreshable* object : objects)
    if (Refreshable::is_living(object) && object->skin_properties() == this) object->refresh_skin();
  // One log stream carries the elapsed seconds and the skin's lookup counters.
  auto out = liba::log();
  out << u"elapsed=" << platform::sys::seconds_since_start() - start << u"\n";
  out << u"CompareCounter=" << impl_->compare_counter() << u"\n";
  out << u"PropertyCounter=" << impl_->property_counter() << u"\n";
  out << u"FoundPropertyCounter=" << impl_->found_property_counter() << u"\n";
}

}  // namespace skinner
