/*
 * Implements a menu entry made by code as a detached control that is registered with the form's
 * menu registry while shown and unregistered while hidden or when destroyed. Each setter changes
 * one field and, only when the value really differs, asks the registry for a rebuild; the rebuild
 * later reads the fields back through describe. The host comes from the form's services and may be
 * absent, in which case the entry keeps its state but touches no registry.
 */
#include "skinner/menus/menu_main_button.h"

#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"
#include "skinner/menus/menu_host.h"
#include "skinner/skin/properties.h"

namespace skinner {

MenuMainButton::MenuMainButton(Container& form, std::u16string_view id, std::u16string_view text,
                               std::int32_t z_order, std::u16string_view role)
    : Control(form, id, SkinBinding::detached),
      host_(form.services().menu_host()),
      default_text_(text),
      role_(role) {
  set_z_order(z_order);
  set_want_focus(false);
  // The translated text is read here and again in refresh_skin; with an empty default, the text is
  // only what set_text gives.
  if (!default_text_.empty()) text_ = properties().translate(id, default_text_);
  // An entry created hidden stays out of the registry until on_shown_changed registers it.
  if (host_ && is_shown()) host_->menus().register_item(*this);
}

MenuMainButton::~MenuMainButton() {
  if (host_) host_->menus().unregister_item(*this);
}

void MenuMainButton::describe(MenuEntry& entry) const {
  entry.id = id();
  // The registry hands out const items, so the owner pointer drops const; a popup calls
  // on_menu_popup back through it.
  entry.owner = const_cast<MenuMainButton*>(this);
  entry.text = text_;
  entry.enabled = is_enabled();
  entry.separator_after = separator_after_;
  entry.checked = checked_;
  entry.image_index = image_index_;
}

std::u16string MenuMainButton::role() const { return role_.empty() ? id() : role_; }

void MenuMainButton::on_shown_changed(bool shown) {
  if (!host_) return;
  if (shown)
    host_->menus().register_item(*this);
  else
    host_->menus().unregister_item(*this);
}

void MenuMainButton::on_enabled_changed(bool) { request_rebuild(); }

void MenuMainButton::refresh_skin() {
  Control::refresh_skin();
  if (!default_text_.empty()) set_text(properties().translate(id(), default_text_));
}

void MenuMainButton::set_text(std::u16string_view text) {
  if (text == text_) return;
  text_ = text;
  request_rebuild();
}

void MenuMainButton::set_checked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  request_rebuild();
}

void MenuMainButton::set_separator_after(bool separator) {
  if (separator == separator_after_) return;
  separator_after_ = separator;
  request_rebuild();
}

void MenuMainButton::set_image_index(std::int32_t index) {
  if (index == image_index_) return;
  image_index_ = index;
  request_rebuild();
}

void MenuMainButton::request_rebuild() {
  if (host_) host_->menus().request_rebuild();
}

}  // namespace skinner
