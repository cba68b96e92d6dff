/*
 * Implements the check box on top of the shared button: the constructor and refresh_skin read the
 * checked state, the checked looks and both texts from the skin, then attach a platform variant,
 * taking the form's and falling back to the plain factory. A click flips the state before the base
 * click runs; set_checked tells the variant, swaps the shown text and repaints.
 */
#include "skinner/controls/control_check_box.h"

#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"
#include "skinner/skin/properties.h"

namespace skinner {

ControlCheckBox::ControlCheckBox(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlButtonBase(parent, name, binding) {
  read_check_box_skin_values();
  // The variant is made after the skin values are read and replaces any old one, so a state taken
  // from the skin reaches no on_checked_changed.
  rebuild_variant();
}

void ControlCheckBox::set_text(std::u16string_view text) {
  unchecked_text_ = text;
  checked_text_ = text;
  show_text(text);
}

bool ControlCheckBox::click(const ClickInfo& info) {
  set_checked(!checked_, true);
  return ControlButtonBase::click(info);
}

const Looks& ControlCheckBox::looks() const { return checked_ ? checked_looks_ : ControlButtonBase::looks(); }

void ControlCheckBox::refresh_skin() {
  ControlButtonBase::refresh_skin();
  read_check_box_skin_values();
  rebuild_variant();
}

void ControlCheckBox::set_checked(bool checked, bool /*flag*/) {
  // Setting the current state again neither tells the variant nor repaints.
  if (checked == checked_) return;
  checked_ = checked;
  if (variant()) variant()->on_checked_changed(checked_);
  // With equal texts the shown text is left alone.
  if (checked_text_ != unchecked_text_) show_text(checked_ ? checked_text_ : unchecked_text_);
  invalidate();
}

void ControlCheckBox::set_text_for(std::u16string_view text, bool for_checked) {
  (for_checked ? checked_text_ : unchecked_text_) = text;
  show_text(checked_ ? checked_text_ : unchecked_text_);
}

void ControlCheckBox::read_check_box_skin_values() {
  if (binding() == SkinBinding::detached) return;  // driven by code
  // The current state is the default, so a skin without "Checked" keeps what the box already
  // shows.
  checked_ = skin_int(u"Checked", checked_ ? 1 : 0) != 0;
  checked_looks_ = read_looks(*this, u"Checked");
  unchecked_text_ = skin_text(u"Text", unchecked_text_);
  // "CheckedText" defaults to the unchecked text just read, so a skin with only "Text" shows it in
  // both states.
  checked_text_ = skin_text(u"CheckedText", unchecked_text_);
}

void ControlCheckBox::rebuild_variant() {
  std::unique_ptr<ControlButtonImpl> variant = parent().services().button_variant(*this, action(), true);
  if (!variant) variant = make_check_box_impl(*this, action(), properties().impl().device());
  set_variant(std::move(variant));
}

}  // namespace skinner
