#pragma once
// The About form: the product's name and version ("frmProduct") and a button
// ("btnTarvik") that opens the maker's web page, the text of "Tarvik_URL", in the
// desktop's browser. The form comes from the dialogs skin, loaded only while it is shown;
// its soft key "btnOk" closes it. Only an http or https address is opened: the address
// is a text of a language file, and a hostile one must not open a local file.
//
// Threads: main thread only.
#include <string_view>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"

namespace platform {
class Launcher;
}

namespace dialogs {

// The dialogs skin, and the form in it.
inline constexpr std::u16string_view dialogs_skin = u"skins/settings/dialogs.skin";
inline constexpr std::u16string_view about_form = u"About";

class FormAbout : public skinner::Form {
 public:
  FormAbout(skinner::Form* parent, skinner::Properties& properties, std::u16string_view kind,
            std::u16string_view product, platform::Launcher& launcher);
  ~FormAbout() override;

  // "btnOk" closes the form; "btnTarvik" opens the web page.
  bool on_click(skinner::Control& sender, const skinner::ClickInfo& info) override;

  skinner::ControlFrame& product() { return product_; }
  skinner::ControlButton& web_button() { return web_; }

 private:
  skinner::ControlMenuMain menu_;
  skinner::ControlFrame product_;
  skinner::ControlButton web_;
  platform::Launcher& launcher_;
};

// True for an address the About form may hand to the browser: http:// or https://
// (any case) followed by at least one character, without control characters or blanks.
bool is_web_address(std::u16string_view text);

}  // namespace dialogs
