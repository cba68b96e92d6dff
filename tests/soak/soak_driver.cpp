/*
 * Drives the main form as a random user. step() asks choose() for a kind of action, weighted by
 * whether a file is playing or opening, and run() performs it through key(), tap() or the main
 * menu. Each input is followed by draining the event loop, so its effects land before the next
 * one. counts_ tallies steps by name_of()'s text, and every random choice draws on the one seeded
 * generator through below(). go_idle() and settle() bring the form to a fixed state for measuring.
 */
#include "tests/soak/soak_driver.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/text.h"
#include "platform/display/display.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "player/form_main.h"
#include "skinner/controls/control.h"
#include "tests/support/headless_program.h"

namespace soak {

namespace {

// How often each kind is chosen, idle and while a file is loaded; 0: never in that state.
struct Weight {
  int idle;
  int playing;
};

}  // namespace

SoakDriver::SoakDriver(platform::EventLoopHeadless& loop, test::HeadlessProgram& program, std::uint32_t seed,
                       std::u16string music_root, std::string equalizer_file)
    : loop_(loop),
      program_(program),
      random_(seed),
      music_root_(std::move(music_root)),
      equalizer_file_(std::move(equalizer_file)) {}

// These names key counts_ and are what the soak's main reports to its watchdog and in failures;
// the last return covers a value outside the enumerators.
const char* SoakDriver::name_of(Kind kind) {
  switch (kind) {
    case Kind::play_selected: return "play selected row";
    case Kind::play_menu: return "play menu command";
    case Kind::enter_folder: return "enter folder";
    case Kind::go_up: return "go up";
    case Kind::select_row: return "select row";
    case Kind::refresh_list: return "refresh list";
    case Kind::next: return "next";
    case Kind::previous: return "previous";
    case Kind::seek_bar: return "seek (bar)";
    case Kind::seek_button: return "seek (button)";
    case Kind::pause_resume: return "pause/resume";
    case Kind::stop: return "stop";
    case Kind::clock: return "clock mode";
    case Kind::volume: return "volume";
    case Kind::random: return "random";
    case Kind::repeat: return "repeat";
    case Kind::language: return "language";
    case Kind::equalizer: return "equalizer on/off";
    case Kind::equalizer_levels: return "equalizer levels";
    case Kind::time_passes: return "time passes";
  }
  return "?";
}

SoakDriver::Kind SoakDriver::choose(bool playing) {
  // Indexed by the Kind's value, so the rows must stay in the enumeration's order; idle the
  // weights sum to 41, playing to 43.
  static constexpr Weight weights[] = {
      {8, 0},  // play_selected
      {8, 0},  // play_menu
      {6, 0},  // enter_folder
      {4, 0},  // go_up
      {6, 0},  // select_row
      {1, 0},  // refresh_list
      {0, 6},  // next
      {0, 4},  // previous
      {0, 4},  // seek_bar
      {0, 3},  // seek_button
      {0, 5},  // pause_resume
      {0, 3},  // stop
      {0, 2},  // clock
      {0, 2},  // volume
      {1, 2},  // random
      {1, 1},  // repeat
      {1, 1},  // language
      {1, 1},  // equalizer
      {1, 1},  // equalizer_levels
      {3, 8},  // time_passes
  };
  int total = 0;
  for (const Weight& w : weights) total += playing ? w.playing : w.idle;
  int pick = below(total);
  for (std::size_t i = 0; i < std::size(weights); ++i) {
    const int w = playing ? weights[i].playing : weights[i].idle;
    // Walks the running sums. Idle, a pick of 17 passes play_selected (17 - 8 = 9) and play_menu
    // (9 - 8 = 1), then 1 < 6 chooses enter_folder.
    if (pick < w) return static_cast<Kind>(i);
    pick -= w;
  }
  // Not reached with these weights, since pick starts below the sum that the loop subtracts from.
  return Kind::time_passes;
}

const char* SoakDriver::step() {
  player::PlayerController& controller = program_.form->controller();
  // Playing includes a file still opening, so a step right after a play command already draws from
  // the playing weights.
  const Kind kind = choose(controller.is_playing_or_opening());
  run(kind);
  idle();
  const char* name = name_of(kind);
  ++counts_[name];
  // A file still opening: half the time the next step comes before it is open.
  if (controller.is_opening()) {
    ++counts_["(a file was opening)"];
    // This draw happens only while a file is opening, so how many numbers the generator gives out
    // depends on the player thread's timing.
    if (below(2)) settle();
  }
  return name;
}

void SoakDriver::settle() {
  player::PlayerController& controller = program_.form->controller();
  while (controller.is_opening()) {
    // The open runs on a thread of its own, in real time; the status tick takes it.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    loop_.run_for(200);
  }
}

void SoakDriver::run(Kind kind) {
  player::FormMain& form = *program_.form;
  player::ControlFiles& files = form.files();
  player::PlayerController& controller = form.controller();
  switch (kind) {
    case Kind::select_row: {
      // The list's own keys: one row up or down, or ten.
      static constexpr int keys[] = {platform::key::down, platform::key::up, platform::key::right, platform::key::left};
      // One to three presses of one direction picked from the four.
      const int presses = 1 + below(3);
      const int code = keys[below(4)];
      for (int i = 0; i < presses; ++i) key(code);
      break;
    }
    case Kind::play_selected:
      key(below(2) ? platform::key::soft_left : platform::key::media_play_pause);
      break;
    case Kind::play_menu: {
      // What the browser's play menu sends for the selected row.
      static constexpr const char16_t* commands[] = {u"PlayFolder", u"PlaySubfolder", u"PlaySingle", u"PlayAudiobook"};
      form.on_action(commands[below(4)]);
      break;
    }
    case Kind::enter_folder: {
      // Down (or up) to a folder row with the arrows, then Return opens it.
      std::vector<std::int32_t> folders;
      for (std::int32_t row = 1; row < files.row_count(); ++row)
        if (files.row_at(row).kind == player::FileKind::folder) folders.push_back(row);
      if (folders.empty()) {
        // With no folder row here the step backs out instead, unless it is already at the top of
        // the tree.
        if (files.current_folder() != music_root_) key(platform::key::escape);
        break;
      }
      const std::int32_t target = folders[below(static_cast<int>(folders.size()))];
      // Each press moves toward the target; the guard caps the presses at the row count, so a
      // selection that does not move cannot loop forever.
      for (int guard = 0; files.selected_row() != target && guard < files.row_count(); ++guard)
        key(files.selected_row() < target ? platform::key::down : platform::key::up);
      key(platform::key::enter);
      break;
    }
    case Kind::go_up:
      // The top of the music tree is as far up as the soak goes.
      if (files.current_folder() != music_root_) key(platform::key::escape);
      break;
    case Kind::refresh_list:
      choose_in_menu(u"RefreshList");
      break;
    case Kind::next:
      if (below(2))
        key(platform::key::media_next);
      else
        form.on_action(u"DisplayRight");  // the display panel's Right key, or a flick
      break;
    case Kind::previous:
      if (below(2))
        key(platform::key::media_previous);
      else
        form.on_action(u"DisplayLeft");
      break;
    case Kind::seek_bar:
      // below(1001) gives 0 to 1000 per mille, so both ends of the bar can be hit.
      tap(form.panel_play().position_panel().bar(), below(1001));
      break;
    case Kind::seek_button:
      // The cast gives the conditional's two operands one type, a reference to skinner::Control,
      // which is what tap() takes.
      tap(below(2) ? static_cast<const skinner::Control&>(form.panel_play().position_panel().forward())
                   : form.panel_play().position_panel().back());
      break;
    case Kind::pause_resume:
      key(below(2) ? platform::key::soft_left : platform::key::media_play_pause);
      break;
    case Kind::stop:
      if (below(2))
        key(platform::key::media_stop);
      else
        choose_in_menu(u"Stop");
      break;
    case Kind::clock:
      tap(form.panel_play().display_panel().clock());
      break;
    case Kind::volume:
      tap(form.panel_play().levels_panel().volume(), below(1001));
      break;
    case Kind::random:
      choose_in_menu(u"Random");
      break;
    case Kind::repeat:
      choose_in_menu(u"Repeat");
      break;
    case Kind::language: {
      const std::vector<std::u16string> languages = menu_ids(u"Language_");
      if (!languages.empty()) choose_in_menu(languages[below(static_cast<int>(languages.size()))]);
      break;
    }
    case Kind::equalizer:
      choose_in_menu(u"Equalizer");
      break;
    case Kind::equalizer_levels: {
      // The user's own Equalizer.xml, read anew when the equalizer is switched on.
      std::ofstream xml(equalizer_file_, std::ios::trunc);
      // Frequency 20 to 8019, width 0.25 to 4.0 in steps of 0.25, amplitude -12 to 12.
      xml << "<Equalizer Frequency=\"" << 20 + below(8000) << "\" Width=\"" << 0.25 + below(16) * 0.25
          << "\" Amplitude=\"" << below(25) - 12 << "\"/>\n";
      xml.close();
      if (form.settings().equalizer_on) choose_in_menu(u"Equalizer");
      // If the equalizer was on, the first toggle switches it off and this one back on, so the new
      // file is read. If it was off, this one switches it on, so the step always leaves it on.
      choose_in_menu(u"Equalizer");
      break;
    }
    case Kind::time_passes: {
      // The player plays on (to the end of the file, on the null output) and the status
      // timer ticks: a file that ended gives way to the next.
      if (below(2)) controller.player().wait_until_idle();
      static constexpr std::uint32_t spans[] = {200, 400, 1000, 3000};
      loop_.run_for(spans[below(4)]);
      break;
    }
  }
}

void SoakDriver::go_idle() {
  player::FormMain& form = *program_.form;
  // Stops only when playing or opening. The English entry, by contrast, is chosen on every call,
  // whatever language is in use.
  if (form.controller().is_playing_or_opening()) choose_in_menu(u"Stop");
  // Finds the English entry by the ending of its id; with no such entry the language stays as it
  // is.
  for (const std::u16string& id : menu_ids(u"Language_"))
    if (id.ends_with(u"/English.lng")) choose_in_menu(id);
  if (form.settings().equalizer_on) choose_in_menu(u"Equalizer");
  // Escape climbs one folder at a time; 64 bounds the climb in case the list never reaches the
  // music root.
  for (int guard = 0; form.files().current_folder() != music_root_ && guard < 64; ++guard) key(platform::key::escape);
  form.controller().player().wait_until_idle();
  idle();
}

void SoakDriver::key(int code) {
  program_.display->key_down(code);
  program_.display->key_up(code);
  idle();
}

void SoakDriver::tap(const skinner::Control& control, int x_permille) {
  // Window position, plus the control's position, plus the offset inside it, with integer
  // division: a width of 240 at 500 per mille gives 120, and y is at half the height.
  const skinner::Point at = program_.form->impl().window().position() + control.position() +
                            skinner::Point{control.size().x * x_permille / 1000, control.size().y / 2};
  program_.display->tap(at.x, at.y);
  idle();
}

bool SoakDriver::choose_in_menu(std::u16string_view id) {
  skinner::MenuEntry menu;
  menu.id = u"Menu";
  // The form fills the children of an entry with id "Menu" as it would for a popup; false means
  // there is no menu to choose from.
  if (!program_.form->on_menu_popup(menu)) return false;
  for (const skinner::MenuEntry& entry : menu.children) {
    bool found = entry.id == id;
    // Looks at top-level entries and one level of submenus only; deeper entries are never matched.
    for (const skinner::MenuEntry& child : entry.children) found = found || child.id == id;
    if (found) {
      program_.form->on_action(id);
      idle();
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> SoakDriver::menu_ids(std::u16string_view prefix) {
  skinner::MenuEntry menu;
  menu.id = u"Menu";
  std::vector<std::u16string> ids;
  if (!program_.form->on_menu_popup(menu)) return ids;
  for (const skinner::MenuEntry& entry : menu.children) {
    if (entry.id.starts_with(prefix)) ids.push_back(entry.id);
    for (const skinner::MenuEntry& child : entry.children)
      if (child.id.starts_with(prefix)) ids.push_back(child.id);
  }
  return ids;
}

// Each input ends here, so its queued events are handled before the caller goes on.
void SoakDriver::idle() { loop_.run_until_idle(); }

}  // namespace soak
