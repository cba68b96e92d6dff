#pragma once
// The device's variant of a skin button, chosen from its "Action" and the device kind:
//
//   action                  Smartphone                     Pocket PC
//   NOTHING, above 17       Named and wanting the focus:    plain, drawn
//                           menu entry; else drawn, no focus
//   CAPTION                 caption (Smartphone)            caption (Pocket PC)
//   borders and corners     hidden                          hidden
//   MINIMIZE, MAXIMIZE      hidden                          plain, drawn
//   BUTTON_CLOSE            close menu entry                close button
//   BUTTON_SYSMENU          hidden                          hidden
//   BUTTON_OK               menu entry, role ok             from version 5: menu entry,
//                                                           role ok, clicked by the top
//                                                           bar's OK; before: the top
//                                                           bar's OK
//   BUTTON_CANCEL           menu entry, role menu           from 5: menu entry, role menu;
//                                                           before: plain, drawn
//   BUTTON_YES              menu entry, role ok             from 5: menu entry, role ok;
//                                                           before: plain, drawn
//   BUTTON_NO_MENU          plain, drawn                    plain, drawn
//
// A check box on a Smartphone is a checked menu entry when it is Named and wants the
// focus (unless its action is BUTTON_NO_MENU), else drawn without focus; on a Pocket PC
// it is drawn.
//
// Threads: main thread only.
#include <memory>

#include "skinner/controls/control_button_impl.h"

namespace skinner {

class MenuHost;

// `check_box`: the button is a ControlCheckBox.
std::unique_ptr<ControlButtonImpl> make_device_button_impl(ControlButtonBase& button, ButtonAction action,
                                                           bool check_box, MenuHost& host);

}  // namespace skinner
