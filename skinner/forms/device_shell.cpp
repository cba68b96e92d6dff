#include "skinner/forms/device_shell.h"

#include <algorithm>

#include "foundation/text.h"
#include "skinner/graphics/canvas_impl.h"

namespace skinner {
namespace {

constexpr Color title_colour{0x0A, 0x24, 0x6A, 0};
constexpr Color title_text{0xFF, 0xFF, 0xFF, 0};
constexpr Color button_pressed{0x3A, 0x6E, 0xA5, 0};
constexpr Color menu_colour{0xD4, 0xD0, 0xC8, 0};
constexpr Color menu_line{0x80, 0x80, 0x80, 0};
constexpr Color menu_text{0x00, 0x00, 0x00, 0};

}  // namespace

DeviceShell::DeviceShell(DeviceKind device, Point screen_size)
    : device_(device), screen_(screen_size), bar_(skinner::bar_height(device, screen_size.x)) {
  // About half the bar's height: 10 points on a 26-pixel bar.
  const int points = std::max(bar_ * 10 / 26, 1);
  font_.set_description(liba::to_u16(points) + u" 1 0 0 Tahoma");
}

PixelRect DeviceShell::top_bar() const { return {0, 0, screen_.x, std::min(bar_, screen_.y)}; }

PixelRect DeviceShell::bottom_bar() const { return {0, std::max(screen_.y - bar_, 0), screen_.x, screen_.y}; }

PixelRect DeviceShell::button() const {
  if (device_ == DeviceKind::smartphone || bar_ == 0) return {};
  const int width = bar_ * 3 / 2;
  return {screen_.x - width, 0, screen_.x, bar_};
}

int DeviceShell::soft_key_at(Point point) const {
  const PixelRect bar = bottom_bar();
  if (bar.empty() || point.y < bar.top || point.y >= bar.bottom || point.x < 0 || point.x >= bar.right) return -1;
  return point.x < screen_.x / 2 ? 0 : 1;
}

void DeviceShell::draw(Bitmap& screen, const PixelRect& area, const State& state) const {
  if (bar_ == 0) return;
  const int pad = std::max(bar_ / 6, 2);
  const PixelRect top = top_bar().intersect(area);
  if (!top.empty()) {
    CanvasImpl canvas(screen, {top.left, top.top}, {top.width(), top.height()});
    canvas.fill_rect({0, 0}, {screen_.x, bar_}, title_colour);
    const PixelRect b = button();
    const int caption_width = (b.empty() ? screen_.x : b.left) - 2 * pad;
    canvas.draw_text_ellipsis(font_, state.caption, title_text, {pad, 0}, {std::max(caption_width, 0), bar_}, 0, 1);
    if (!b.empty()) {
      if (state.button_pressed) canvas.fill_rect({b.left, b.top}, {b.width(), b.height()}, button_pressed);
      // Pocket PC's "ok" text, or the close cross.
      canvas.draw_text(font_, state.ok_button ? std::u16string_view(u"ok") : std::u16string_view(u"\u00D7"),
                       title_text, {b.left, b.top}, {b.width(), b.height()}, 1, 1);
    }
  }
  const PixelRect bottom = bottom_bar().intersect(area);
  if (!bottom.empty()) {
    CanvasImpl canvas(screen, {bottom.left, bottom.top}, {bottom.width(), bottom.height()});
    const PixelRect bar = bottom_bar();
    canvas.fill_rect({bar.left, bar.top}, {bar.width(), bar.height()}, menu_colour);
    canvas.fill_rect({bar.left, bar.top}, {bar.width(), 1}, menu_line);
    const int half = screen_.x / 2;
    canvas.draw_text_ellipsis(font_, state.soft_keys[0], menu_text, {pad, bar.top}, {half - 2 * pad, bar_}, 0, 1);
    canvas.draw_text_ellipsis(font_, state.soft_keys[1], menu_text, {half + pad, bar.top}, {half - 2 * pad, bar_}, 2, 1);
  }
}

}  // namespace skinner
