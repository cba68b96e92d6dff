/*
 * Maps a skin kind name to a new control bound by name in the container. Three kinds are built
 * here, the panel kind comes through make_auto_panel, and any other kind yields null, leaving that
 * control to the program's code.
 */
#include "skinner/controls/control_factory.h"

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_picture.h"

namespace skinner {

std::unique_ptr<Control> create_control_of_kind(Container& container, std::u16string_view name,
                                                std::u16string_view kind) {
  if (kind == u"Auto.Button") return std::make_unique<ControlButton>(container, name, SkinBinding::named);
  if (kind == u"Auto.Frame") return std::make_unique<ControlFrame>(container, name, SkinBinding::named);
  if (kind == u"Auto.Picture") return std::make_unique<ControlPicture>(container, name, SkinBinding::named);
  if (kind == u"Auto.Panel") return make_auto_panel(container, name);
  return nullptr;
}

}  // namespace skinner
