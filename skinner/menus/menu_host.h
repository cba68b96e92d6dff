#pragma once
// What the menus need of the form they serve and of its window, implemented by the forms
// (which the menus may not include): the registry of the form's menu items, the window's
// title, top-bar OK button, close request and bottom bar, the device, popups shown over
// the screen, the form's keys for the Smartphone's Back key, and the window's commands
// for the buttons that watch them. Controls reach it through FormServices::menu_host().
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>

#include "skinner/controls/alignment.h"
#include "skinner/controls/key.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"
#include "skinner/menus/menu_bar.h"

namespace skinner {

class Control;
class Font;
class MenuManager;
class PopupMenu;
class Properties;

// The command the top bar's OK button sends the active window.
inline constexpr std::uint32_t ok_command = 1;

// Something that watches the commands of the form's window.
class CommandWatcher {
 public:
  virtual ~CommandWatcher() = default;
  // True when the command was handled; it then goes no further.
  virtual bool on_window_command(std::uint32_t command) = 0;
};

class MenuHost {
 public:
  virtual ~MenuHost() = default;

  // The form's menu items.
  virtual MenuManager& menus() = 0;
  // Fatal for a second main menu, or for unregistering another one.
  virtual void register_menu_main(Control& control) = 0;
  virtual void unregister_menu_main(Control& control) = 0;

  virtual DeviceKind device() const = 0;
  // A Smartphone, or a Pocket PC whose system is version 5 or later.
  virtual bool is_pocket_pc_5() const = 0;
  virtual Properties& properties() = 0;
  // The form's default font: menus without a font of the skin's draw with it.
  virtual const Font& default_font() const = 0;

  // The form's window.
  virtual std::uint32_t window_id() const = 0;
  virtual bool window_visible() const = 0;
  virtual void set_title(std::u16string_view title) = 0;
  // The top bar shows an OK button (ok_command) instead of the close button while at
  // least one caller asked for it and has not taken it back: calls are counted, so a
  // variant made anew before the old one goes keeps the button.
  virtual void set_ok_button(bool shown) = 0;
  // Posts a close request to the window (the form may refuse it).
  virtual void post_close() = 0;
  // What the bottom bar shows while the window is active.
  virtual void set_menu_bar(const MenuBar& bar) = 0;
  virtual const MenuBar& menu_bar() const = 0;
  // A bottom-bar button's rectangle, screen coordinates; empty for none.
  virtual PixelRect menu_bar_button(int index) const = 0;
  // The screen area popups may use: the whole screen, or with `above_bar` everything
  // above the bottom bar.
  virtual PixelRect popup_area(bool above_bar) const = 0;
  // Shows the popup over everything on the screen and runs the event loop until it
  // closes (chosen or dismissed); returns at once when the program is quitting.
  virtual void run_popup(PopupMenu& popup) = 0;

  // A key delivered to the form as the container's key down (focused control first, then
  // the form's Return and Escape buttons); true when taken.
  virtual bool form_key_down(Key key) = 0;
  // A key offered to the focused control alone; true when it took it.
  virtual bool focused_key_down(Key key) = 0;
  // The Smartphone's Back with nothing taking it: the form goes back to the window it
  // was opened from (a close request); the main form has none to go back to.
  virtual void go_back() = 0;

  // Watchers of the window's commands, offered the commands most recent first.
  virtual void watch_commands(CommandWatcher& watcher) = 0;
  virtual void unwatch_commands(CommandWatcher& watcher) = 0;
};

}  // namespace skinner
