/*
 * Reads the device kind and screen size from the program's registry values and derives from them
 * the bar height and the rectangle left for forms. The device kind is read once and cached; the
 * screen size is read afresh on every call.
 */
#include "skinner/graphics/work_area.h"

#include <algorithm>

#include "foundation/registry.h"
#include "foundation/text.h"

namespace skinner {

namespace {
constexpr Point default_screen{480, 640};
}

DeviceKind parse_device_kind(std::u16string_view text) {
  return liba::equal_ignore_case(text, u"smartphone") ? DeviceKind::smartphone : DeviceKind::pocket_pc;
}

Point parse_screen_size(std::u16string_view text) {
  int sides[2] = {0, 0};
  int side = 0;
  int digits = 0;
  // Each side takes at most five digits, and one x or X may follow at least one width digit; any
  // other character, a second separator or a sixth digit fails the whole text, so "240x320" gives
  // (240, 320).
  for (char16_t c : text) {
    if ((c == u'x' || c == u'X') && side == 0 && digits > 0) {
      side = 1;
      digits = 0;
    } else if (c >= u'0' && c <= u'9' && digits < 5) {
      sides[side] = sides[side] * 10 + (c - u'0');
      ++digits;
    } else {
      return {};
    }
  }
  if (side != 1 || digits == 0) return {};
  if (sides[0] < 1 || sides[0] > 32767 || sides[1] < 1 || sides[1] > 32767) return {};
  return {sides[0], sides[1]};
}

DeviceKind current_device_kind() {
  static const DeviceKind kind = [] {
    auto text = os::read_registry_string(os::program_registry_key, u"Device");
    return text ? parse_device_kind(*text) : DeviceKind::pocket_pc;
  }();
  return kind;
}

Point current_screen_size() {
  auto text = os::read_registry_string(os::program_registry_key, u"Screen");
  if (!text) return default_screen;
  Point size = parse_screen_size(*text);
  return size == Point{} ? default_screen : size;
}

int bar_height(DeviceKind device, int screen_width) {
  if (device == DeviceKind::smartphone) {
    switch (screen_width) {
      case 176: return 20;
      case 240: return 27;
      case 352: return 40;
      case 480: return 54;
      default: return 0;
    }
  }
  if (screen_width == 480 || screen_width == 640) return 52;
  // Screens 720 and wider (square handhelds, desktop windows) get the bar of their skin's
  // scale, so the title and the soft keys stay readable and tappable: 78 at 720.
  if (screen_width >= 720) return 26 * std::min(screen_width / 240, 4);
  return 26;
}

WorkArea work_area(DeviceKind device, Point screen) {
  const int b = bar_height(device, screen.x);
  // Both bars come off the height: a 480x640 Pocket PC has b = 52, giving an area at (0, 52) of
  // 480 by 536.
  return {{0, b}, {screen.x, screen.y - 2 * b}};
}

}  // namespace skinner
