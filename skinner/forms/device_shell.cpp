/*
 * Works out where the device's top and bottom bars lie for a device kind and screen size, and
 * draws them into a screen bitmap. The constructor derives the bar height and a font sized to it;
 * the top bar, bottom bar and top-bar button are fixed rectangles, while the bottom bar's buttons
 * are laid out from a MenuBar, either as two soft-key halves or as a row of toolbar buttons
 * measured with that font. Hit testing and drawing both call bar_buttons, so a tap always finds
 * the same rectangle that was painted.
 */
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
constexpr Color menu_grayed{0x8C, 0x8C, 0x8C, 0};
constexpr Color key_pressed{0x0A, 0x24, 0x6A, 0};
constexpr Color key_pressed_text{0xFF, 0xFF, 0xFF, 0};

// Half-open test: the right and bottom edges are outside, so two touching rectangles, such as the
// soft-key halves, never both claim a point.
bool inside(const PixelRect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A small triangle pointing up: a toolbar button that opens a menu above the bar.
void draw_up_arrow(CanvasImpl& canvas, Point centre, int half, Color colour) {
  // Row k is 2k+1 pixels wide, centred on centre.x and going down from centre.y - half/2; half 3
  // gives rows of 1, 3 and 5 pixels, narrow at the top.
  for (int k = 0; k < half; ++k) canvas.fill_rect({centre.x - k, centre.y - half / 2 + k}, {2 * k + 1, 1}, colour);
}

}  // namespace

// A bar height of 0 makes the top bar, the bottom bar and the button all empty, and draw returns
// at once.
DeviceShell::DeviceShell(DeviceKind device, Point screen_size)
    : device_(device), screen_(screen_size), bar_(skinner::bar_height(device, screen_size.x)) {
  // About half the bar's height: 10 points on a 26-pixel bar.
  const int points = std::max(bar_ * 10 / 26, 1);
  font_.set_description(liba::to_u16(points) + u" 1 0 0 Tahoma");
}

// On a screen shorter than the bar, the top bar is clamped to the screen's height.
PixelRect DeviceShell::top_bar() const { return {0, 0, screen_.x, std::min(bar_, screen_.y)}; }

// The max keeps the top at 0 or below the top edge when the screen is shorter than the bar.
PixelRect DeviceShell::bottom_bar() const { return {0, std::max(screen_.y - bar_, 0), screen_.x, screen_.y}; }

PixelRect DeviceShell::button() const {
  if (device_ == DeviceKind::smartphone || bar_ == 0) return {};
  // One and a half bar heights wide: 39 pixels on a 26-pixel bar.
  const int width = bar_ * 3 / 2;
  return {screen_.x - width, 0, screen_.x, bar_};
}

std::vector<PixelRect> DeviceShell::bar_buttons(const MenuBar& bar) const {
  const PixelRect bottom = bottom_bar();
  std::vector<PixelRect> rects;
  // Without a bottom bar the result still has one entry per button (two for soft keys), all empty,
  // so callers can index it by button position and hit testing finds nothing.
  if (bottom.empty()) {
    rects.resize(bar.toolbar ? bar.buttons.size() : 2);
    return rects;
  }
  if (!bar.toolbar) {
    // On an odd width the right key gets the extra pixel: 241 gives 0 to 120 and 120 to 241.
    const int half = screen_.x / 2;
    rects.push_back({0, bottom.top, half, bottom.bottom});
    rects.push_back({half, bottom.top, screen_.x, bottom.bottom});
    return rects;
  }
  const int pad = std::max(bar_ / 4, 2);
  int x = 0;
  for (const MenuBarButton& b : bar.buttons) {
    const int arrow = b.opens_menu ? pad * 2 : 0;
    // Text plus padding on both sides plus room for the arrow, but never narrower than a square of
    // the bar's height; text 30 wide that opens a menu, bar 26 (pad 6): 30 + 12 + 12 = 54.
    const int width = std::max(font_.measure_text(b.text).x + 2 * pad + arrow, bar_);
    const PixelRect r = PixelRect{x, bottom.top, std::min(x + width, screen_.x), bottom.bottom};
    // A button starting at the screen's right edge, and every one after it, is kept as an empty
    // rectangle.
    rects.push_back(r.left < r.right ? r : PixelRect{});
    x = std::min(x + width + (b.separator_after ? pad : 0), screen_.x);
  }
  return rects;
}

int DeviceShell::bar_button_at(Point point, const MenuBar& bar) const {
  const std::vector<PixelRect> rects = bar_buttons(bar);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (inside(rects[i], point)) return static_cast<int>(i);
  return -1;
}

void DeviceShell::draw(Bitmap& screen, const PixelRect& area, const State& state) const {
  if (bar_ == 0) return;
  // This padding (bar / 6) is smaller than the layout padding in bar_buttons (bar / 4); they are
  // used for different gaps.
  const int pad = std::max(bar_ / 6, 2);
  const PixelRect top = top_bar().intersect(area);
  if (!top.empty()) {
    CanvasImpl canvas(screen, {top.left, top.top}, {top.width(), top.height()});
    canvas.fill_rect({0, 0}, {screen_.x, bar_}, title_colour);
    const PixelRect b = button();
    // The caption stops short of the button, or of the right edge when there is no button, with
    // padding on both sides.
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
  if (bottom.empty()) return;
  CanvasImpl canvas(screen, {bottom.left, bottom.top}, {bottom.width(), bottom.height()});
  const PixelRect bar = bottom_bar();
  canvas.fill_rect({bar.left, bar.top}, {bar.width(), bar.height()}, menu_colour);
  canvas.fill_rect({bar.left, bar.top}, {bar.width(), 1}, menu_line);
  const std::vector<PixelRect> rects = bar_buttons(state.bar);
  // Line thickness grows with the bar: 1 pixel up to 51, 2 pixels from 52.
  const int line = std::max(bar_ / 26, 1);
  // Bounded by both counts, since soft keys always have two rectangles whatever the number of
  // buttons.
  for (std::size_t i = 0; i < state.bar.buttons.size() && i < rects.size(); ++i) {
    const MenuBarButton& b = state.bar.buttons[i];
    const PixelRect r = rects[i];
    if (r.empty()) continue;
    // Highlighted when the menu marks it pressed or when the stylus is holding it.
    const bool pressed = static_cast<int>(i) == state.bar.pressed || static_cast<int>(i) == state.bar_pressed;
    // An empty soft key gets no highlight; toolbar buttons do even without text.
    const bool shows = !b.text.empty() || state.bar.toolbar;
    if (pressed && shows && b.enabled)
      canvas.fill_rect({r.left, r.top + line}, {r.width(), r.height() - line}, key_pressed);
    // Grayed wins over pressed for the text colour.
    const Color colour = !b.enabled ? menu_grayed : pressed ? key_pressed_text : menu_text;
    if (!state.bar.toolbar) {
      // The left key's text starts at the left edge, the right key's ends at the right.
      canvas.draw_text_ellipsis(font_, b.text, colour, {r.left + pad, r.top}, {r.width() - 2 * pad, r.height()},
                                i == 0 ? 0 : 2, 1);
      continue;
    }
    // The same arrow width as in bar_buttons, so the text stays clear of the arrow.
    const int arrow = b.opens_menu ? std::max(bar_ / 4, 2) * 2 : 0;
    canvas.draw_text_ellipsis(font_, b.text, colour, {r.left, r.top}, {r.width() - arrow, r.height()}, 1, 1);
    if (arrow > 0) draw_up_arrow(canvas, {r.right - arrow / 2 - line, r.top + r.height() / 2}, arrow / 4 + 1, colour);
    // The separator sits in the pad-wide gap that bar_buttons leaves after the button, and is
    // never drawn after the last button.
    if (b.separator_after && i + 1 < state.bar.buttons.size())
      canvas.fill_rect({r.right + std::max(bar_ / 4, 2) / 2, r.top + pad}, {line, r.height() - 2 * pad}, menu_line);
    if (!pressed) canvas.fill_rect({r.right - line, r.top + pad}, {line, r.height() - 2 * pad}, menu_line);
  }
}

}  // namespace skinner
