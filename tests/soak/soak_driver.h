#pragma once
// The soak's user: one step at a time, chosen at random (a fixed seed gives the same
// steps for the same timing of the player's thread), at a pace far above a human's, each
// through the form's own inputs: keys on the headless display (the list's arrows, Return
// and Escape, the soft keys, the media keys), taps on the play panel (the position bar
// and its buttons, the volume bar, the clock), and the commands of the main menu and the
// browser's play menu as their entries send them. Time passes on the virtual clock so
// that the status timer runs and tracks end and advance.
//
// Threads: the user-interface thread (the event loop's).
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace platform {
class EventLoopHeadless;
}
namespace skinner {
class Control;
}
namespace test {
class HeadlessProgram;
}

namespace soak {

class SoakDriver {
 public:
  // `music_root`: the top of the music tree; `equalizer_file`: the user's Equalizer.xml,
  // rewritten by the "equalizer levels" step.
  SoakDriver(platform::EventLoopHeadless& loop, test::HeadlessProgram& program, std::uint32_t seed,
             std::u16string music_root, std::string equalizer_file);

  // Runs one step chosen for the state of the moment; returns its kind's name. A file
  // that is still opening after it is, half the time, left opening for the next step.
  const char* step();
  // Lets time pass until no file is opening.
  void settle();
  // Brings the form to the state it is measured in: idle, in English, at the top of the
  // music tree's file system, the equalizer off.
  void go_idle();
  // Steps done so far, by kind.
  const std::map<std::string, std::int64_t>& counts() const { return counts_; }

 private:
  enum class Kind {
    play_selected, play_menu, enter_folder, go_up, select_row, refresh_list,
    next, previous, seek_bar, seek_button, pause_resume, stop, clock, volume,
    random, repeat, language, equalizer, equalizer_levels, time_passes,
  };
  static const char* name_of(Kind kind);

  Kind choose(bool playing);
  void run(Kind kind);

  // Input.
  void key(int code);
  // A tap on the control at `x_permille` of its width, halfway down.
  void tap(const skinner::Control& control, int x_permille = 500);
  // Chooses the main menu's entry (in its submenus too) whose id is `id`, as a tap on it
  // does; false when the menu has no such entry.
  bool choose_in_menu(std::u16string_view id);
  // The ids of the main menu's entries, submenus included, that start with `prefix`.
  std::vector<std::u16string> menu_ids(std::u16string_view prefix);
  void idle();
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  platform::EventLoopHeadless& loop_;
  test::HeadlessProgram& program_;
  std::mt19937 random_;
  std::u16string music_root_;
  std::string equalizer_file_;
  std::map<std::string, std::int64_t> counts_;
};

}  // namespace soak
