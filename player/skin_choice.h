#pragma once
// Which of the program's two standard skins a start uses: the alternative skin (the
// user's own, in skins/alternative/) when it suits this program and screen, else the
// default skin. A skin suits when it loads and passes check_version with the
// application id below and the screen's size.
//
// Threads: main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"
#include "player/version.h"
#include "skinner/skin/properties.h"

namespace player {

inline constexpr std::u16string_view alternative_skin_path = u"%app_path%/skins/alternative/alternative.skin";
inline constexpr std::u16string_view default_skin_path = u"%app_path%/skins/default/default.skin";

struct SkinChoice {
  // The loaded skin: the alternative one when it suits, else the default one (which
  // may be unusable too; see usable).
  std::unique_ptr<skinner::Properties> properties;
  // The skin loaded suits this program and screen.
  bool usable = false;
  // The alternative skin exists and reads as a skin, but is made for another program,
  // device or screen: the user is told once the main form shows. A missing or broken
  // alternative skin leaves this clear, and the default skin is used silently.
  bool alternative_unusable = false;
};

SkinChoice choose_skin(std::u16string_view alternative_path, std::u16string_view default_path,
                       skinner::Point screen_size, skinner::DeviceKind device);

}  // namespace player
