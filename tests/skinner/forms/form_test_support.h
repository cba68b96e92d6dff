#pragma once
// Pieces for the tests of forms, the device screen and the power manager: a headless
// device screen on the virtual clock, skins built from models, a control that records
// what reaches it, and a script that runs steps inside modal loops at chosen times.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/controls/container.h"
#include "skinner/controls/control.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_model.h"
#include "tests/skinner/skin/skin_test_support.h"
#include "tests/support/test_support.h"

namespace formtest {

using skinner::Channel;
using skinner::Control;
using skinner::DeviceKind;
using skinner::Form;
using skinner::Key;
using skinner::Point;

inline std::string str(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A skin model with the given forms: name -> (design size, StartPosition); all for Pocket
// PC and Smartphone, designed for 240 x 320.
struct FormSpec {
  FormSpec(Point size_, int start_position_ = 0, std::optional<int> start_x_ = {}, std::optional<int> start_y_ = {},
           std::optional<Point> position_ = {})
      : size(size_), start_position(start_position_), start_x(start_x_), start_y(start_y_), position(position_) {}
  Point size;
  int start_position = 0;
  std::optional<int> start_x, start_y;
  std::optional<Point> position;
};
inline skinner::SkinModel model_of(const std::map<std::u16string, FormSpec>& forms) {
  skinner::SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.sizes = {{240, 320}};
  for (const auto& [name, spec] : forms) {
    skinner::SkinForm& form = m.forms[name];
    form.properties.points[u"Size"].value = {static_cast<std::int16_t>(spec.size.x), static_cast<std::int16_t>(spec.size.y)};
    form.properties.integers[u"Fullscreen"].value = 1;
    form.properties.integers[u"StartPosition"].value = spec.start_position;
    if (spec.start_x) form.properties.integers[u"StartPositionX"].value = *spec.start_x;
    if (spec.start_y) form.properties.integers[u"StartPositionY"].value = *spec.start_y;
    if (spec.position)
      form.properties.points[u"Position"].value = {static_cast<std::int16_t>(spec.position->x),
                                                   static_cast<std::int16_t>(spec.position->y)};
  }
  return m;
}

// A headless device screen on the virtual clock with a skin of the given forms. The
// registry and the log see a private, empty configuration.
class ScreenTest : public ::testing::Test {
 protected:
  void start(const skinner::SkinModel& model, Point screen = {240, 320}, DeviceKind device = DeviceKind::pocket_pc) {
    test::write_file(dir_.file("forms.skin"), skintest::bytes_of(skintest::blob_of(model)));
    properties_ = std::make_unique<skinner::Properties>(dir_.wide("forms.skin"), screen, device);
    ASSERT_TRUE(properties_->is_valid());
    auto display = std::make_unique<platform::DisplayHeadless>(screen.x, screen.y, &loop_);
    display_ = display.get();
    screen_ = std::make_unique<skinner::DeviceScreen>(loop_, std::move(display), device);
  }
  void start(const std::map<std::u16string, FormSpec>& forms, Point screen = {240, 320},
             DeviceKind device = DeviceKind::pocket_pc) {
    start(model_of(forms), screen, device);
  }
  void TearDown() override {
    // Forms made by a test go first; the screen outlives them.
  }

  std::uint32_t screen_pixel(int x, int y) const { return screen_->pixels().pixel(x, y); }
  Point window_position(const Form& form) const { return form.impl().window().position(); }
  Point window_size(const Form& form) const { return form.impl().window().size(); }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  test::ScopedEnv flicker_{"TUNEWELL_FLICKER", std::nullopt};
  test::TempDir dir_;
  platform::EventLoopHeadless loop_;
  platform::DisplayHeadless* display_ = nullptr;
  std::unique_ptr<skinner::Properties> properties_;
  std::unique_ptr<skinner::DeviceScreen> screen_;
};

// Runs steps on the event loop at virtual times, so that a test can act inside a modal
// loop: at(ms, step) runs the step once, ms after now.
class Script : platform::MessageHandler {
 public:
  explicit Script(platform::EventLoop& loop) : loop_(loop), target_(loop.add_target(this)) {}
  ~Script() override { loop_.remove_target(target_); }
  void at(std::uint32_t ms, std::function<void()> step) {
    const std::uintptr_t id = next_++;
    steps_[id] = std::move(step);
    loop_.set_timer(target_, id, ms);
  }

 private:
  void handle_message(const platform::Message& m) override {
    loop_.kill_timer(target_, m.wparam);
    auto it = steps_.find(m.wparam);
    if (it == steps_.end()) return;
    auto step = std::move(it->second);
    steps_.erase(it);
    step();
  }
  platform::EventLoop& loop_;
  platform::TargetId target_;
  std::uintptr_t next_ = 1;
  std::map<std::uintptr_t, std::function<void()>> steps_;
};

// A control driven by code that writes what reaches it into `log` and paints its
// rectangle in its colour.
class Recorder : public Control {
 public:
  Recorder(skinner::Container& parent, std::u16string_view name, Point position, Point size,
           std::vector<std::string>* log = nullptr)
      : Control(parent, name, skinner::SkinBinding::detached), log_(log) {
    set_design_rect(position, size);
    parent.layout(parent.origin(), parent.current_size());
  }

  bool wants_gestures(Point) const override { return gestures; }
  void on_pointer_move(Point p) override { record("move", p); }
  void on_pointer_down(Point p, bool flag) override { record(flag ? "down2" : "down", p); }
  void on_pointer_up(Point p, bool flag) override { record(flag ? "up2" : "up", p); }
  void on_hold_down(Point p, bool) override { record("hold_down", p); }
  void on_hold_up(Point p, bool) override { record("hold_up", p); }
  void on_pointer_other(std::int32_t packed, std::int32_t value) override {
    record("other" + std::to_string(value), {platform::point_x(packed), platform::point_y(packed)});
  }
  bool on_text(std::u16string_view text) override {
    record("text:" + str(std::u16string(text)));
    return takes_text;
  }
  bool on_key_down(Key key) override {
    record("key_down:" + std::to_string(static_cast<int>(key)));
    return takes_keys;
  }
  bool on_key_up(Key key) override {
    record("key_up:" + std::to_string(static_cast<int>(key)));
    return takes_keys;
  }
  void on_timer(std::int32_t id) override { record("timer"); }
  void paint(skinner::CanvasImpl& canvas, Point dirty_position, Point dirty_size) override {
    ++paints;
    last_clip = canvas.clip();
    canvas.fill_rect(position(), size(), colour);
  }

  bool gestures = false;
  bool takes_text = false;
  bool takes_keys = false;
  skinner::Color colour{255, 255, 255, 0};
  int paints = 0;
  skinner::PixelRect last_clip;

 private:
  void record(const std::string& what) {
    if (log_) log_->push_back(what);
  }
  void record(const std::string& what, Point p) {
    record(what + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  std::vector<std::string>* log_;
};

}  // namespace formtest
