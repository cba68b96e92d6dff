/*
 * The about dialog. It shows the product text in frmProduct and closes on btnOk. The web button
 * opens the translated address through the launcher when is_web_address accepts it, and logs it
 * otherwise. Other clicks go to Form.
 */
#include "player/form_about.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/launcher/launcher.h"
#include "skinner/skin/properties.h"

namespace dialogs {

using skinner::SkinBinding;

FormAbout::FormAbout(skinner::Form* parent, skinner::Properties& properties, std::u16string_view kind,
                     std::u16string_view product, platform::Launcher& launcher)
    : Form(parent, properties, kind, nullptr),
      menu_(*this, u"MenuMain", SkinBinding::named),
      product_(*this, u"frmProduct", SkinBinding::named),
      web_(*this, u"btnTarvik", SkinBinding::named),
      launcher_(launcher) {
  product_.set_text(product);
}

FormAbout::~FormAbout() = default;

bool FormAbout::on_click(skinner::Control& sender, const skinner::ClickInfo& info) {
  if (sender.id() == u"btnOk") {
    close();
    return true;
  }
  if (&sender == &web_) {
    // Without a translation the key itself comes back; it has no scheme, so it is only logged.
    const std::u16string address = properties().translate(u"Tarvik_URL", u"Tarvik_URL");
    liba::log() << u"execute_file(" << address << u", iexplore.exe)\n";
    if (is_web_address(address))
      launcher_.open(liba::utf16_to_utf8(address));
    else
      liba::log() << u"FormAbout: {" << address << u"} is not a web address; it is not opened\n";
    return true;
  }
  return Form::on_click(sender, info);
}

bool is_web_address(std::u16string_view text) {
  std::size_t scheme = 0;
  for (std::u16string_view prefix : {std::u16string_view(u"http://"), std::u16string_view(u"https://")})
    if (text.size() > prefix.size() && liba::equal_ignore_case(text.substr(0, prefix.size()), prefix))
      scheme = prefix.size();
  if (scheme == 0) return false;
  // Any space, control character or DEL anywhere rejects the whole text, so no spaces or line
  // breaks reach the launcher.
  for (char16_t c : text)
    if (c <= u' ' || c == 0x7F) return false;
  return true;
}

}  // namespace dialogs
