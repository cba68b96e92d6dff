#pragma once
// How an edit field behaves on the device: the control (ControlEdit) keeps the text, the
// looks and the painting; its implementation takes the keys, the typed text and the
// stylus and edits through the control's operations. Pocket PC fields are edited the
// desktop way (ControlEditSkinDrawnImpl); a Smartphone field behaves as a phone's edit
// does (ControlEditPhoneImpl). The control makes a new implementation at each skin
// refresh and tells it the rectangle, the input mode, the read-only flag, the text and
// whether it is shown.
//
// Threads: main thread only.
#include <memory>
#include <string_view>

#include "skinner/controls/key.h"
#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"

namespace skinner {

class ControlEdit;

class ControlEditImpl {
 public:
  explicit ControlEditImpl(ControlEdit& edit) : edit_(edit) {}
  virtual ~ControlEditImpl() = default;
  ControlEditImpl(const ControlEditImpl&) = delete;
  ControlEditImpl& operator=(const ControlEditImpl&) = delete;

  // The skin's "InputMode" text.
  virtual void set_input_mode(std::u16string_view mode) {}
  // The control's text was replaced by code (ControlEdit::set_text) or a skin refresh.
  virtual void set_text(std::u16string_view text) {}
  virtual void set_read_only(bool flag) {}
  virtual void set_shown(bool shown) {}
  virtual void on_focus_gained() {}
  virtual void on_focus_lost() {}
  virtual void set_rect(Point position, Point size) {}

  // Input routed by the control while it is effectively enabled; true when taken.
  virtual bool on_text(std::u16string_view text) = 0;
  virtual bool on_key_down(Key key) = 0;
  // The control's own timer fired.
  virtual void on_timer() {}
  virtual void on_pointer_down(Point point, bool double_tap) {}
  virtual void on_pointer_move(Point point) {}
  virtual void on_pointer_up(Point point, bool double_tap) {}
  // A tap-and-hold ended at the point.
  virtual void on_hold(Point point) {}

  // Whether the caret is drawn now (the control draws it only while focused).
  virtual bool caret_shown() const = 0;
  // Whether a press on the field is watched for tap-and-hold.
  virtual bool wants_gestures() const { return false; }

 protected:
  ControlEdit& edit() const { return edit_; }

 private:
  ControlEdit& edit_;
};

// The implementation for the device kind.
std::unique_ptr<ControlEditImpl> make_control_edit_impl(ControlEdit& edit, DeviceKind device);

}  // namespace skinner
