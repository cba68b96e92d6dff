/*
 * Base for all forms: registers each one in a process-wide list, owns its FormImpl through
 * FormImplHolder, places its window from skin properties and runs its modal message loop.
 * FormImplHolder is initialised first, so impl_ exists when Container is given *impl_. The newest
 * form without a parent receives command lines from later copies of the program. do_modal nests:
 * each run records the previous modal form, disables the other forms for a child, dispatches
 * messages until an end is requested, then undoes all of that in reverse.
 */
#include "skinner/forms/form.h"

#include <algorithm>

#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/system/system.h"
#include "skinner/forms/device_screen.h"
#include "skinner/skin/properties.h"

namespace skinner {
namespace {

// Shared by every form; modal is the innermost form in do_modal, put back when that loop returns.
struct FormList {
  std::vector<Form*> forms;
  Form* modal = nullptr;
  Form* receiver = nullptr;  // the form that hears the command lines of later copies
};

FormList& form_list() {
  static FormList list;
  return list;
}

// A form cannot be built without a current screen; this ends the program instead.
DeviceScreen& screen_or_fatal() {
  DeviceScreen* screen = DeviceScreen::current();
  if (!screen) liba::fatal_error(u"Form::Form", u"no device screen to show the form on");
  return *screen;
}

void log_do_modal(int step) {
  liba::log() << platform::sys::seconds_since_start() << u" Form::do_modal: " << static_cast<std::int32_t>(step)
              << u"\n";
}

// One axis of the placement table. `own` is the "Position" property, `outer` the parent's
// rectangle (the work area without a parent).
void place_axis(std::int32_t value, std::int32_t design, std::int32_t own, std::int32_t area_origin,
                std::int32_t area_size, std::int32_t outer_origin, std::int32_t outer_size, std::int32_t& position,
                std::int32_t& size) {
  size = design;
  // Table: 1 centres in the work area, 2 centres in the parent, 3 stretches to at least the work
  // area, 4 starts at the area's edge, 5 ends at it. Area 0..240, design 200: 1 gives 20, 5 gives
  // 40, 3 gives size 240 at 0.
  switch (value) {
    case 1:
      position = area_origin + (area_size - size) / 2;
      break;
    case 2:
      position = outer_origin + (outer_size - size) / 2;
      break;
    case 3:
      size = std::max(design, area_size);
      position = area_origin;
      break;
    case 4:
      position = area_origin;
      break;
    case 5:
      position = area_origin + area_size - size;
      break;
    default:  // 0, and values the table does not know
      position = own;
      break;
  }
}

}  // namespace

FormImplHolder::FormImplHolder(Form& form, Form* parent, DeviceScreen& screen)
    : impl_(std::make_unique<FormImpl>(form, parent, screen)) {}

FormImplHolder::~FormImplHolder() = default;

Form::Form(Form* parent, Properties& properties, std::u16string_view kind, Listener* listener)
    : FormImplHolder(*this, parent, screen_or_fatal()),
      Container(*impl_, properties, kind, SkinBinding::named, listener),
      font_(properties.scale()),
      parent_(parent) {
  // The list is in creation order; do_modal walks it to disable the other forms.
  form_list().forms.push_back(this);
  refresh_skin();
  // The main form (the newest one without a parent) hears the command lines that later
  // copies of the program hand over.
  if (!parent_) {
    if (os::Application* app = os::Application::instance()) {
      // Each new form without a parent takes over as receiver, replacing the previous one.
      form_list().receiver = this;
      app->set_command_line_receiver([this](const std::u16string& line) { on_copy_data(line); });
    }
  }
}

Form::~Form() {
  // No message reaches a form that is going away.
  impl_->detach();
  std::erase(form_list().forms, this);
  // Clears the modal slot if the form is destroyed while its own loop runs.
  if (form_list().modal == this) form_list().modal = nullptr;
  if (form_list().receiver == this) {
    form_list().receiver = nullptr;
    if (os::Application* app = os::Application::instance()) app->set_command_line_receiver(nullptr);
  }
}

const std::vector<Form*>& Form::forms() { return form_list().forms; }

Form* Form::modal_form() { return form_list().modal; }

const Properties* Form::skin_properties() const { return &properties(); }

void Form::refresh_skin() {
  // The default font first: the controls the container makes measure their texts with it.
  font_ = Font(properties().scale());
  font_.set_description(u"14 1 0 0 Tahoma");
  Container::refresh_skin();
  read_own_values();
  layout(origin(), current_size());
}

void Form::read_own_values() {
  Properties& p = properties();
  background_ = p.get_form_picture(name(), u"Background", Picture());
  // The X and Y values default to the StartPosition just read, so that one value sets both axes
  // unless an axis is given.
  start_position_ = p.get_form_int(name(), u"StartPosition", start_position_);
  start_position_x_ = p.get_form_int(name(), u"StartPositionX", start_position_);
  start_position_y_ = p.get_form_int(name(), u"StartPositionY", start_position_);
  place();
  impl_->invalidate_all();
  impl_->menu_host()->menus().request_rebuild();
}

void Form::place() {
  // Value 6 on either axis leaves the window where it is; so does a form with no size yet.
  if (start_position_x_ == 6 || start_position_y_ == 6) return;
  if (current_size() == Point{}) return;
  DeviceScreen& screen = impl_->screen();
  const Point design = min_size();
  const Point own = properties().get_form_point(name(), u"Position", Point{});
  const WorkArea area = screen.work_area();
  Point outer_origin = area.origin, outer_size = area.size;
  // A child is centred (value 2) within its parent's window, not within the work area.
  if (parent_) {
    outer_origin = parent_->impl().window().position();
    outer_size = parent_->impl().window().size();
  }
  Point position, size;
  place_axis(start_position_x_, design.x, own.x, area.origin.x, area.size.x, outer_origin.x, outer_size.x, position.x,
             size.x);
  place_axis(start_position_y_, design.y, own.y, area.origin.y, area.size.y, outer_origin.y, outer_size.y, position.y,
             size.y);
  impl_->window().move(position, size);
}

bool Form::can_close() { return true; }

void Form::on_copy_data(std::u16string_view) { bring_to_front(); }

void Form::on_picture_failed_to_load(const Picture& picture) {
  // Only a form without a parent shows the message; each child closes if it is running and passes
  // the failure up, so the message appears once, at the top.
  if (!parent_) {
    const std::u16string caption = properties().translate(u"on_picture_failed_to_load", u"Out of memory");
    const std::u16string text = u"name=" + picture.name() + u"\nscale=" + liba::to_u16(picture.scale()) +
                                u"\nbase_path=" + picture.archive_path();
    impl_->message_box(text, caption);
  }
  if (running_) close();
  if (parent_) parent_->on_picture_failed_to_load(picture);
}

bool Form::on_key_down(Key key) {
  if (Container::on_key_down(key)) return true;
  // Enter and Escape reach the return and escape buttons only when no control handled the key.
  Control* button = key == Key::enter ? return_button_ : key == Key::escape ? escape_button_ : nullptr;
  if (!button) return false;
  // The button's own action key presses and releases it.
  button->on_key_down(Key::enter);
  button->on_key_up(Key::enter);
  return true;
}

void Form::register_menu_main(Control& control) {
  // A form has at most one main menu; a second registration is fatal.
  if (menu_main_) liba::fatal_error(u"Form::register_menu_main", u"Menu main is already exists");
  menu_main_ = &control;
  impl_->menu_host()->menus().request_rebuild();
}

void Form::unregister_menu_main(Control& control) {
  if (menu_main_ != &control) liba::fatal_error(u"Form::unregister_menu_main", u"Menus do not match");
  menu_main_ = nullptr;
  impl_->menu_host()->menus().request_rebuild();
}

void Form::bring_to_front() {
  FormWindow& window = impl_->window();
  DeviceScreen& screen = impl_->screen();
  if (window.is_enabled()) {
    screen.bring_to_front(window);
    return;
  }
  // A disabled window, one under a modal child, raises the first enabled window it owns, searching
  // bottom first.
  for (FormWindow* other : screen.windows()) {
    if (other->owner() == &window && other->is_enabled()) {
      screen.bring_to_front(*other);
      return;
    }
  }
}

void Form::close() {
  FormWindow& window = impl_->window();
  if (impl_->is_popup()) {
    // A popup closes itself when it lets go of the pointer.
    if (impl_->screen().capture() == &window) impl_->screen().set_capture(nullptr);
    liba::log() << u"ComboForm WM_CLOSE sent\n";
    window.send(platform::msg::close);
    return;
  }
  liba::log() << u"Form WM_CLOSE sent\n";
  window.send(platform::msg::close);
}

void Form::do_modal() {
  FormList& list = form_list();
  Form* const previous = list.modal;
  list.modal = this;
  running_ = true;
  impl_->clear_end_request();
  FormWindow& window = impl_->window();
  DeviceScreen& screen = impl_->screen();
  // A form run again after its loop ended shows its window again.
  if (!window.is_visible()) window.show(true);

  log_do_modal(1);
  set_active(true);
  log_do_modal(2);

  // A form opened from another one disables every other form while it runs; it enables
  // exactly those again afterwards (the ones that still exist).
  std::vector<Form*> disabled;
  // Only a child disables the others; popups and forms already disabled are left out, so they stay
  // disabled afterwards.
  if (parent_) {
    for (Form* other : list.forms) {
      if (other == this || other->impl().is_popup() || !other->impl().window().is_enabled()) continue;
      other->impl().window().enable(false);
      disabled.push_back(other);
    }
  }
  if (menu_main_)
    if (MenuManagerImpl* menus = impl_->menu_manager()) menus->set_visible(true);
  log_do_modal(3);

  platform::EventLoop& loop = screen.loop();
  platform::Message message;
  // Ends when the form asks to end, or when get fails because the program quits.
  while (!impl_->end_requested()) {
    if (!loop.get(message)) break;  // the program quits: every loop ends
    loop.dispatch(message);
  }

  // Forms destroyed while the loop ran are no longer in the list and are skipped.
  for (Form* other : disabled)
    if (std::find(list.forms.begin(), list.forms.end(), other) != list.forms.end())
      other->impl().window().enable(true);
  if (parent_ && parent_->impl().window().is_visible()) parent_->bring_to_front();

  set_active(false);
  running_ = false;
  impl_->clear_end_request();
  // Restores the outer modal form and shows its menu again, so nested loops unwind in order.
  list.modal = previous;
  if (previous) {
    if (MenuManagerImpl* menus = previous->impl().menu_manager()) menus->set_visible(true);
    if (previous->menu_main_) previous->menu_main_->invalidate();
  }
}

}  // namespace skinner
