#pragma once
// The controls a container creates by itself from the skin's list of (name, kind) pairs:
// "Auto.Button", "Auto.Frame", "Auto.Picture" and "Auto.Panel". Any other kind creates
// nothing; the program's code builds such controls itself under the listed name.
#include <memory>
#include <string_view>

#include "skinner/controls/control.h"

namespace skinner {

class Container;

// A control of the kind, made with Named binding in the container, or null.
std::unique_ptr<Control> create_control_of_kind(Container& container, std::u16string_view name,
                                                std::u16string_view kind);

// The maker of "Auto.Panel": a ControlPanel without a form template, Named binding.
// Defined with the panels (skinner/control_panel.cpp), not in control_factory.cpp, so
// that the factory stays below the panel classes.
std::unique_ptr<Control> make_auto_panel(Container& container, std::u16string_view name);

}  // namespace skinner
