#pragma once
// A top-level window of the program built from one form kind of the skin: a Container
// whose area is its window's client area. Every form runs modally: do_modal runs the
// event loop until the form is closed; a form opened from another one disables all other
// forms while it runs. All user-interface work happens inside these loops.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "skinner/controls/container.h"
#include "skinner/graphics/font.h"
#include "skinner/forms/form_impl.h"
#include "skinner/graphics/picture.h"
#include "skinner/skin/refreshable.h"
#include "skinner/forms/wait_cursor.h"

namespace skinner {

class DeviceScreen;
class Properties;

// Owns the FormImpl. A base of Form that comes before the Container, so the form's
// services exist when the container is built.
class FormImplHolder {
 protected:
  FormImplHolder(Form& form, Form* parent, DeviceScreen& screen);
  ~FormImplHolder();
  std::unique_ptr<FormImpl> impl_;
};

class Form : private FormImplHolder, public Container, public Refreshable {
 public:
  using WaitCursor = skinner::WaitCursor;

  // On the current DeviceScreen (fatal without one). Creates the window, the container
  // of the form kind and the default font, joins the list of forms, reads the form's own
  // skin values and creates the auto controls of the kind.
  Form(Form* parent, Properties& properties, std::u16string_view kind, Listener* listener);
  ~Form() override;

  // Runs the form until it is closed (or the program quits).
  void do_modal();
  // Asks the form to close (can_close may refuse).
  void close();

  // Fatal for a second main menu, or for unregistering another one.
  void register_menu_main(Control& control);
  void unregister_menu_main(Control& control);
  Control* menu_main() const { return menu_main_; }

  // Places the window by StartPosition against the work area.
  virtual void place();
  // A form may refuse a close.
  virtual bool can_close();
  // A command line handed over by a second copy of the program.
  virtual void on_copy_data(std::u16string_view text);
  // A control's picture has no bitmap.
  virtual void on_picture_failed_to_load(const Picture& picture);

  // The default font ("14 1 0 0 Tahoma" at the skin's scale), the container's refresh,
  // the form's own values, then the layout again.
  void refresh_skin() override;
  const Properties* skin_properties() const override;
  // A key no control takes: Return and Escape press the form's Return and Escape buttons.
  bool on_key_down(Key key) override;

  // Makes the form the foreground window, or the modal form that disabled it.
  void bring_to_front();

  // Controls pressed by Return and Escape when no control takes those keys; not owned.
  void set_return_button(Control* button) { return_button_ = button; }
  void set_escape_button(Control* button) { escape_button_ = button; }
  Control* return_button() const { return return_button_; }
  Control* escape_button() const { return escape_button_; }

  bool is_running() const { return running_; }
  Form* parent_form() const { return parent_; }
  const Picture& background() const { return background_; }
  // What controls without a font of their own draw with (FormServices::default_font).
  const Font& default_font() const { return font_; }
  std::int32_t start_position() const { return start_position_; }
  std::int32_t start_position_x() const { return start_position_x_; }
  std::int32_t start_position_y() const { return start_position_y_; }
  FormImpl& impl() { return *impl_; }
  const FormImpl& impl() const { return *impl_; }

  // The living forms, oldest first, and the innermost form whose loop runs.
  static const std::vector<Form*>& forms();
  static Form* modal_form();

 private:
  void read_own_values();

  Font font_;
  Control* menu_main_ = nullptr;
  Control* return_button_ = nullptr;
  Control* escape_button_ = nullptr;
  bool running_ = false;
  Form* parent_;
  Picture background_;
  std::int32_t start_position_ = 0;
  std::int32_t start_position_x_ = 0;
  std::int32_t start_position_y_ = 0;
};

}  // namespace skinner
