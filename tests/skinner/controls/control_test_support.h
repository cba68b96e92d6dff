#pragma once
// Pieces for unit tests of controls and containers without a form: a fixture with a
// FakeFormServices and skin-less Properties, a recording listener, a probe control that
// records what its container routes to it, and a nesting control that holds a container
// of its own the way a panel does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/controls/container.h"
#include "skinner/controls/control.h"
#include "skinner/skin/properties.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/support/fake_form_services.h"
#include "tests/support/test_support.h"

namespace controltest {

using skinner::Anchor;
using skinner::Channel;
using skinner::Container;
using skinner::Control;
using skinner::Key;
using skinner::Point;
using skinner::SkinBinding;

// The top of a listener chain: counts what reaches it and answers `answer`.
class RecordingListener : public skinner::Listener {
 public:
  bool on_click(Control& sender, const skinner::ClickInfo& info) override {
    clicks.push_back({&sender, info});
    return answer;
  }
  bool on_action(std::u16string_view command) override {
    actions.emplace_back(command);
    return answer;
  }
  bool on_value_changing(Control& sender, double value) override {
    proposed.push_back(value);
    return answer;
  }
  bool on_value_changed(Control& sender) override {
    ++value_changes;
    return answer;
  }
  bool on_focus_request() override {
    ++focus_requests;
    return answer;
  }

  struct Click {
    Control* sender;
    skinner::ClickInfo info;
  };
  std::vector<Click> clicks;
  std::vector<std::u16string> actions;
  std::vector<double> proposed;
  int value_changes = 0;
  int focus_requests = 0;
  bool answer = true;

 protected:
  Listener* next_listener() override { return nullptr; }
};

// A detached control placed by code that writes every call it gets into `log`, and paints
// its rectangle in its colour.
class Probe : public Control {
 public:
  Probe(Container& parent, std::u16string_view name, Point position, Point size, std::vector<std::string>* log = nullptr)
      : Control(parent, name, SkinBinding::detached), log_(log) {
    set_design_rect(position, size);
    parent.layout(parent.origin(), parent.current_size());
  }

  void on_focus_gained() override {
    record("focus_gained");
    Control::on_focus_gained();
  }
  void on_focus_lost(Control* new_focus, bool flag) override {
    record("focus_lost");
    Control::on_focus_lost(new_focus, flag);
  }
  void on_shown_changed(bool shown) override { record(shown ? "shown" : "hidden"); }
  void on_enabled_changed(bool enabled) override { record(enabled ? "enabled" : "disabled"); }
  void on_hot_enter() override { record("hot_enter"); }
  void on_hot_leave(Control* new_hot) override { record("hot_leave"); }
  void on_pointer_move(Point p) override { record("move", p); }
  void on_pointer_down(Point p, bool flag) override { record(flag ? "tap_down2" : "tap_down", p); }
  void on_pointer_up(Point p, bool flag) override { record(flag ? "tap_up2" : "tap_up", p); }
  void on_hold_down(Point p, bool flag) override { record("hold_down", p); }
  void on_hold_up(Point p, bool flag) override { record("hold_up", p); }
  void on_secondary_down(Point p, bool flag) override { record("secondary_down", p); }
  void on_secondary_up(Point p, bool flag) override { record("secondary_up", p); }
  void on_pointer_other(std::int32_t packed, std::int32_t value) override {
    record("other" + std::to_string(value), {platform::point_x(packed), platform::point_y(packed)});
  }
  bool on_key_down(Key key) override {
    record("key_down");
    return handles_keys;
  }
  void on_timer(std::int32_t id) override { record("timer"); }
  void paint(skinner::CanvasImpl& canvas, Point, Point) override {
    record("paint");
    canvas.fill_rect(position(), size(), colour);
  }

  bool handles_keys = false;
  skinner::Color colour{255, 255, 255, 0};

 private:
  void record(const std::string& what) {
    if (log_) log_->push_back(std::string(id().begin(), id().end()) + ":" + what);
  }
  void record(const std::string& what, Point p) {
    record(what + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
  }

  std::vector<std::string>* log_;
};

// A control holding a container of its own, routing to it as a panel does: focus,
// keys, the pointer, timers and notifications (the inner container's listener is this
// control, which passes everything on to its own container).
class Nest : public Control {
 public:
  Nest(Container& parent, std::u16string_view name, Point position, Point size)
      : Control(parent, name, SkinBinding::detached),
        inner(parent.services(), parent.properties(), u"", SkinBinding::detached, this) {
    inner.set_design_size(size);
    set_design_rect(position, size);
    parent.layout(parent.origin(), parent.current_size());
  }

  void on_focus_gained() override {
    Control::on_focus_gained();
    inner.set_active(true);
  }
  void on_focus_lost(Control* new_focus, bool flag) override {
    inner.set_active(false);
    Control::on_focus_lost(new_focus, flag);
  }
  bool contains(Point p) const override { return inner.any_control_at(p); }
  bool on_key_down(Key key) override { return inner.on_key_down(key); }
  bool on_key_up(Key key) override { return inner.on_key_up(key); }
  void on_pointer_move(Point p) override { inner.pointer_move(p); }
  void on_hot_leave(Control*) override { inner.release_hot(); }
  void on_pointer_down(Point p, bool flag) override { inner.pointer_down(Channel::tap, p, flag); }
  void on_pointer_up(Point p, bool flag) override { inner.pointer_up(Channel::tap, p, flag); }
  void on_hold_down(Point p, bool flag) override { inner.pointer_down(Channel::hold, p, flag); }
  void on_hold_up(Point p, bool flag) override { inner.pointer_up(Channel::hold, p, flag); }
  void dispatch_timer(std::int32_t id) override {
    Control::dispatch_timer(id);
    inner.on_timer_message(id);
  }
  void set_rect(Point position, Point size) override {
    Control::set_rect(position, size);
    inner.layout(position, size);
  }
  void on_shown_changed(bool shown) override { inner.set_shown(shown); }
  void on_enabled_changed(bool enabled) override { inner.set_enabled(enabled); }
  bool wants_gestures(Point p) const override { return inner.gestures_at(p); }
  skinner::Container* as_container() override { return &inner; }
  // A panel takes the focus in its own container when a control inside asks for it.
  bool on_focus_request() override {
    take_focus();
    return true;
  }

  Container inner;
};

// A picture of one colour (a 2 x 2 BMP written into the folder), drawn as a solid fill.
inline skinner::Picture solid_picture(const test::TempDir& dir, const std::string& name, std::uint32_t argb) {
  test::write_file(dir.file(name + ".bmp"), test::pictures::make_bmp24(skinner::Bitmap(2, 2, argb)));
  return skinner::Picture(dir.wide("none.skin"), std::u16string(name.begin(), name.end()), 0, 1);
}

// Keeps the registry and the log away from the user's, and gives a root container
// (detached, 240 x 320, listener `top`) on skin-less Properties.
class ControlTest : public ::testing::Test {
 protected:
  explicit ControlTest(skinner::DeviceKind device = skinner::DeviceKind::pocket_pc)
      : properties(u"/nonexistent/none.skin", {240, 320}, device),
        root(services, properties, u"", SkinBinding::detached, &top) {
    root.set_design_size({240, 320});
    root.layout({0, 0}, {240, 320});
  }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv log_env_{"TUNEWELL_LOG", std::nullopt};
  test::FakeFormServices services;
  skinner::Properties properties;
  RecordingListener top;
  Container root;
  std::vector<std::string> log;
};

}  // namespace controltest
