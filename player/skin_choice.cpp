/*
 * Loads the alternative skin and, only if it fails check_version, reloads the same Properties with
 * the default skin. usable then reflects whichever skin ended up loaded.
 */
#include "player/skin_choice.h"

namespace player {

SkinChoice choose_skin(std::u16string_view alternative_path, std::u16string_view default_path,
                       skinner::Point screen_size, skinner::DeviceKind device) {
  SkinChoice choice;
  choice.properties = std::make_unique<skinner::Properties>(alternative_path, screen_size, device);
  if (!choice.properties->check_version(application_id, screen_size)) {
    choice.alternative_unusable = choice.properties->is_valid();
    choice.properties->load_skin(default_path, screen_size);
  }
  choice.usable = choice.properties->check_version(application_id, screen_size);
  return choice;
}

}  // namespace player
