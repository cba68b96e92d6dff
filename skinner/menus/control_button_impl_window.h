#pragma once
// The button variants that act on the form's window while the skin button stays drawn:
// captions that set the window's title (shown in the top bar), the Pocket PC's close
// button, and the older Pocket PC's OK button, which shows the top bar's OK and clicks
// when it is tapped.
//
// Threads: main thread only.
#include <string_view>

#include "skinner/controls/control_button_impl.h"
#include "skinner/menus/menu_host.h"

namespace skinner {

// A caption: the button's text is the window's title, from the first text on.
class ControlButtonImplCaptionPocket final : public ControlButtonImpl {
 public:
  ControlButtonImplCaptionPocket(ControlButtonBase& button, MenuHost& host);
  void on_text_changed(std::u16string_view text) override;

 private:
  MenuHost& host_;
};

// As the Pocket PC's, and logs the title it sets.
class ControlButtonImplCaptionSmartphone final : public ControlButtonImpl {
 public:
  ControlButtonImplCaptionSmartphone(ControlButtonBase& button, MenuHost& host);
  void on_text_changed(std::u16string_view text) override;

 private:
  MenuHost& host_;
};

// A click asks the window to close.
class ControlButtonImplClosePocket final : public ControlButtonImpl {
 public:
  ControlButtonImplClosePocket(ControlButtonBase& button, MenuHost& host);
  void on_click(const ClickInfo& info) override;

 private:
  MenuHost& host_;
};

// Shows the top bar's OK while it lives; the OK command clicks the button.
class ControlButtonImplOKPocket final : public ControlButtonImpl, public CommandWatcher {
 public:
  ControlButtonImplOKPocket(ControlButtonBase& button, MenuHost& host);
  ~ControlButtonImplOKPocket() override;
  bool on_window_command(std::uint32_t command) override;

 private:
  MenuHost& host_;
};

}  // namespace skinner
