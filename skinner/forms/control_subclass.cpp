/*
 * Ties a message watcher to a form window; attach detaches first, so a watcher leaves its old
 * window before joining another.
 */
#include "skinner/forms/control_subclass.h"

#include "skinner/forms/form_window.h"

namespace skinner {

ControlSubclass::~ControlSubclass() { detach(); }

void ControlSubclass::attach(FormWindow& window) {
  detach();
  window.attach(*this);
}

void ControlSubclass::detach() {
  if (window_) window_->detach(*this);
}

}  // namespace skinner
