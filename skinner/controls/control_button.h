#pragma once
// The ordinary push button (skin kind "Auto.Button"). Its platform variant follows its
// "Action" and the device, and is rebuilt on every skin refresh.
//
// Threads: main thread only.
#include "skinner/controls/control_button_base.h"

namespace skinner {

class ControlButton : public ControlButtonBase {
 public:
  ControlButton(Container& parent, std::u16string_view name, SkinBinding binding);

  void refresh_skin() override;

 private:
  // A new variant for the current action, then the focus wish applied again so that a
  // variant that forbids focus takes it away.
  void rebuild_variant();
};

}  // namespace skinner
