#pragma once
// A FormServices for unit tests of controls and containers, without a form or a window:
// it records what the controls ask for (repaints, timers, cursors, input panel, message
// boxes) and answers the modifier keys the test holds down.
//
//   test::FakeFormServices services;
//   skinner::Container root(services, properties, u"", skinner::SkinBinding::detached, &listener);
//   services.hold(skinner::Key::shift);            // Shift+Tab from now on
//   EXPECT_TRUE(services.was_invalidated({0, 0}, {10, 10}));
//   services.fire(root, id);                        // delivers a timer tick like the form
//
// Header-only, so that only the suites that use it need the skinner library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"

namespace test {

class FakeFormServices : public skinner::FormServices {
 public:
  struct Rect {
    skinner::Point position, size;
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  struct Message {
    std::u16string text, caption;
  };

  void invalidate(skinner::Point position, skinner::Point size) override { invalidations.push_back({position, size}); }
  // Ids count up from 1 across every fake of the process, like the real forms' ids.
  std::int32_t start_timer(double seconds) override {
    static std::int32_t next_id = 0;
    const std::int32_t id = ++next_id;
    timers[id] = seconds;
    return id;
  }
  void stop_timer(std::int32_t id) override {
    if (id == 0) return;
    timers.erase(id);
    stopped_timers.push_back(id);
  }
  bool key_state(skinner::Key key) override { return held.count(key) != 0; }
  void set_cursor(skinner::Cursor value) override {
    cursor = value;
    ++cursor_changes;
  }
  void show_input_panel(bool show) override { input_panel = show; }
  void message_box(std::u16string_view text, std::u16string_view caption) override {
    messages.push_back({std::u16string(text), std::u16string(caption)});
  }
  // There is no form behind the fake; a control that needs one is not a unit under test.
  skinner::Form& form() override {
    ADD_FAILURE() << "FakeFormServices::form() has no form";
    std::abort();
  }

  std::u16string clipboard_text() override { return clipboard; }
  void set_clipboard_text(std::u16string_view text) override { clipboard = text; }
  // Records the menu and answers the entry whose id is menu_choice (even a grayed one,
  // which a real menu never gives), or nothing chosen.
  skinner::MenuEntry context_menu(const std::vector<skinner::MenuEntry>& entries, skinner::Point point,
                                  skinner::HAlignment horizontal, skinner::VAlignment vertical) override {
    menus.push_back({entries, point});
    for (const skinner::MenuEntry& entry : entries)
      if (entry.id == menu_choice) return entry;
    return {};
  }

  // Modifier keys held from now on (Shift, Control, Alt).
  void hold(skinner::Key key) { held.insert(key); }
  void release(skinner::Key key) { held.erase(key); }

  bool was_invalidated(skinner::Point position, skinner::Point size) const {
    return std::find(invalidations.begin(), invalidations.end(), Rect{position, size}) != invalidations.end();
  }
  bool timer_running(std::int32_t id) const { return timers.count(id) != 0; }
  // A tick of a running timer, delivered to the top container as the form does.
  void fire(skinner::Container& top, std::int32_t id) {
    ASSERT_TRUE(timer_running(id)) << "timer " << id << " is not running";
    top.on_timer_message(id);
  }

  std::vector<Rect> invalidations;
  std::map<std::int32_t, double> timers;  // running timers: id -> period in seconds
  std::vector<std::int32_t> stopped_timers;
  std::set<skinner::Key> held;
  skinner::Cursor cursor = skinner::Cursor::none;
  int cursor_changes = 0;
  bool input_panel = false;
  std::vector<Message> messages;
  struct Menu {
    std::vector<skinner::MenuEntry> entries;
    skinner::Point point;
  };
  std::vector<Menu> menus;     // context menus shown, in order
  std::u16string menu_choice;  // the id context_menu answers
  std::u16string clipboard;    // the system clipboard
};

}  // namespace test
