#include "player/folder_caption.h"

#include "player/browser_texts.h"
#include "player/shown_name.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/controls/control_frame.h"
#include "skinner/skin/properties.h"

namespace player {

std::u16string folder_caption_text(const skinner::ControlFrame& frame, std::u16string_view folder, bool root) {
  if (root) return frame.properties().translate(u"My_device", u"My_device");
  // The frame keeps its text borders to itself; they are the skin's values under the
  // keys the frame reads them from.
  const skinner::Point border_min = frame.skin_point(u"BorderMin", skinner::Point{});
  const skinner::Point border_max = frame.skin_point(u"BorderMax", border_min);
  const std::int64_t available = std::int64_t{frame.size().x} - border_min.x - border_max.x;
  const skinner::Font& font = frame.text_font();
  return shorten_from_left(shown_name(folder), skinner::clamp32(available),
                           [&font](std::u16string_view text) { return font.measure_text(text).x; });
}

}  // namespace player
