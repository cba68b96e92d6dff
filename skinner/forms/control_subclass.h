#pragma once
// An object that watches the messages of a form's window. Every message is offered to all
// attached objects, the most recently attached first; an object that handles a message
// clears the pass-on flag, and the value of the last one that did is the result. Objects
// are detached when the window is destroyed.
//
// Threads: main thread only.
#include <cstdint>

#include "platform/event_loop/message.h"

namespace skinner {

class FormWindow;

class ControlSubclass {
 public:
  ControlSubclass() = default;
  ControlSubclass(const ControlSubclass&) = delete;
  ControlSubclass& operator=(const ControlSubclass&) = delete;
  // Detaches from its window.
  virtual ~ControlSubclass();

  void attach(FormWindow& window);
  void detach();
  FormWindow* attached_window() const { return window_; }

  // Clear pass_on to mark the message handled; the return value is then the result.
  virtual std::intptr_t on_message(const platform::Message& message, bool& pass_on) = 0;

 private:
  friend class FormWindow;
  FormWindow* window_ = nullptr;
};

}  // namespace skinner
