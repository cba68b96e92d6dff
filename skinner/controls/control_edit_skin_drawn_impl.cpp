/*
 * Turns Pocket PC keys, typed text and stylus gestures into edits and caret moves on the owning
 * ControlEdit, desktop style. The Control shortcuts and the context menu both go through can and
 * run, so a menu entry is grayed exactly when run would refuse it. The control's timer drives the
 * caret blink through blink_, which restart_blink resets after each handled key, text and tap.
 * dragging_ marks a stylus press that may still extend the selection. Gaining or losing the focus
 * raises or lowers the input panel.
 */
#include "skinner/controls/control_edit_skin_drawn_impl.h"

#include <vector>

#include "foundation/log.h"
#include "skinner/controls/container.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/form_services.h"
#include "skinner/controls/menu_entry.h"
#include "skinner/skin/properties.h"

namespace skinner {
namespace {

// Counts from Key::a, so letter('c') is the key two past Key::a.
constexpr Key letter(char c) { return static_cast<Key>(static_cast<std::int32_t>(Key::a) + (c - 'a')); }

struct MenuCommand {
  ControlEditSkinDrawnImpl::Command command;
  const char16_t* key;  // the language key, also the entry's id
  const char16_t* text;
  // Draws a separator below the entry; in the table only Delete has one.
  bool separator_after;
};

// The menu order; open_context_menu maps the chosen id back to its command through this table.
constexpr MenuCommand menu_commands[] = {
    {ControlEditSkinDrawnImpl::Command::cut, u"menuCut", u"Cut", false},
    {ControlEditSkinDrawnImpl::Command::copy, u"menuCopy", u"Copy", false},
    {ControlEditSkinDrawnImpl::Command::paste, u"menuPaste", u"Paste", false},
    {ControlEditSkinDrawnImpl::Command::remove, u"menuDelete", u"Delete", true},
    {ControlEditSkinDrawnImpl::Command::select_all, u"menuSelectAll", u"Select All", false},
};

}  // namespace

ControlEditSkinDrawnImpl::ControlEditSkinDrawnImpl(ControlEdit& edit) : ControlEditImpl(edit) {}

ControlEditSkinDrawnImpl::~ControlEditSkinDrawnImpl() { edit().stop_timer(); }

void ControlEditSkinDrawnImpl::set_read_only(bool flag) {
  // The panel follows the flag only while focused; otherwise on_focus_gained sets it later.
  if (edit().is_focused()) show_input_panel(flag);
}

void ControlEditSkinDrawnImpl::on_focus_gained() {
  show_input_panel(edit().read_only());
  restart_blink();
}

void ControlEditSkinDrawnImpl::on_focus_lost() {
  // The blink timer stops and any drag ends, so neither carries on without the focus.
  blink_ = 0;
  dragging_ = false;
  edit().stop_timer();
  edit().parent().services().show_input_panel(false);
}

bool ControlEditSkinDrawnImpl::on_text(std::u16string_view text) {
  if (edit().read_only()) return false;
  edit().replace_selection(text);
  restart_blink();
  return true;
}

bool ControlEditSkinDrawnImpl::on_key_down(Key key) {
  FormServices& services = edit().parent().services();
  const bool shift = services.key_state(Key::shift), control = services.key_state(Key::control);
  const ControlEditBuffer& buffer = edit().buffer();
  const std::int32_t caret = buffer.caret();
  switch (key) {
    case Key::left:
      // Shift keeps the anchor, so the move extends the selection; Control steps by words.
      edit().move_caret(control ? buffer.previous_word(caret) : buffer.previous_char(caret), shift);
      break;
    case Key::right:
      edit().move_caret(control ? buffer.next_word(caret) : buffer.next_char(caret), shift);
      break;
    case Key::home: edit().move_caret(0, shift); break;
    case Key::end: edit().move_caret(buffer.length(), shift); break;
    case Key::backspace:
      if (edit().read_only()) return false;
      edit().delete_backward();
      break;
    case Key::del:
      if (edit().read_only()) return false;
      edit().delete_forward();
      break;
    // The menu opens at the caret, as a tap-and-hold opens it at its point.
    case Key::apps: open_context_menu(edit().caret_point()); return true;
    default:
      // Without Control, other keys are left to the form.
      if (!control) return false;
      if (key == letter('a'))
        run(Command::select_all);
      else if (key == letter('c'))
        run(Command::copy);
      else if (key == letter('x'))
        run(Command::cut);
      else if (key == letter('v'))
        run(Command::paste);
      else
        return false;
      break;
  }
  // Each handled key but Apps shows the caret at once and restarts the blink, so the caret stays
  // visible while typing or moving.
  restart_blink();
  return true;
}

void ControlEditSkinDrawnImpl::on_timer() {
  // A tick after the focus has gone stops the blink and tidies up as on_focus_lost does.
  if (!edit().is_focused()) {
    on_focus_lost();
    return;
  }
  // blink_ alternates between 0 and 1: the caret is shown on one tick and hidden on the next.
  blink_ = (blink_ + 1) % 2;
  edit().invalidate_caret();
}

void ControlEditSkinDrawnImpl::on_pointer_down(Point point, bool double_tap) {
  const std::int32_t position = edit().position_at(point);
  // A double tap selects the word and starts no drag.
  if (double_tap) {
    dragging_ = false;
    edit().select_word_at(position);
  } else {
    dragging_ = true;
    // With Shift the anchor stays and the selection extends; otherwise the tap places both caret
    // and anchor, which anchors the drag.
    edit().move_caret(position, edit().parent().services().key_state(Key::shift));
  }
  restart_blink();
}

void ControlEditSkinDrawnImpl::on_pointer_move(Point point) {
  if (dragging_) edit().move_caret(edit().position_at(point), true);
}

void ControlEditSkinDrawnImpl::on_pointer_up(Point point, bool /*double_tap*/) {
  if (!dragging_) return;
  dragging_ = false;
  const std::int32_t position = edit().position_at(point);
  // Only a release away from the caret moves it, extending the dragged selection to that point.
  if (position != edit().buffer().caret()) edit().move_caret(position, true);
}

void ControlEditSkinDrawnImpl::on_hold(Point point) { open_context_menu(point); }

bool ControlEditSkinDrawnImpl::can(Command command) const {
  const ControlEditBuffer& buffer = edit().buffer();
  // hidden means a password character is set, which blocks cut and copy.
  const bool selection = buffer.has_selection(), hidden = edit().password_char() != 0, read_only = edit().read_only();
  switch (command) {
    case Command::cut: return selection && !hidden && !read_only;
    // Copy needs no write access, so a read-only field still copies.
    case Command::copy: return selection && !hidden;
    case Command::paste:
      // The clipboard is read on each call and judged after cleaning, so a clipboard holding only
      // dropped control characters counts as empty.
      return !read_only && !ControlEditBuffer::clean(edit().parent().services().clipboard_text()).empty();
    case Command::remove: return selection && !read_only;
    case Command::select_all: return buffer.length() > 0;
  }
  return false;
}

bool ControlEditSkinDrawnImpl::run(Command command) {
  FormServices& services = edit().parent().services();
  switch (command) {
    case Command::copy:
    case Command::cut: {
      // The clipboard gets the selection before cut removes it.
      if (!can(command)) return false;
      services.set_clipboard_text(edit().buffer().selected_text());
      if (command == Command::cut) edit().replace_selection(u"");
      return true;
    }
    case Command::paste: {
      if (edit().read_only()) return false;
      const std::u16string text = ControlEditBuffer::clean(services.clipboard_text());
      if (text.empty()) return false;
      const std::int32_t room = edit().buffer().room();
      // Widened to 64 bits so the size compares exactly with the signed room; pasting 40000 units
      // with room 32767 logs "from 40000 to 32767", and replace_selection does the cut.
      if (static_cast<std::int64_t>(text.size()) > room)
        liba::log() << u"ControlEdit paste cut from " << static_cast<std::uint32_t>(text.size()) << u" to "
                    << static_cast<std::uint32_t>(room < 0 ? 0 : room) << u" characters\n";
      edit().replace_selection(text);
      return true;
    }
    case Command::remove:
      if (!can(command)) return false;
      edit().replace_selection(u"");
      return true;
    case Command::select_all:
      if (!can(command)) return false;
      edit().select_all();
      return true;
  }
  return false;
}

void ControlEditSkinDrawnImpl::open_context_menu(Point point) {
  const Properties& properties = edit().properties();
  std::vector<MenuEntry> entries;
  for (const MenuCommand& each : menu_commands) {
    MenuEntry entry;
    // The language key doubles as the id, which is how the chosen entry is matched below.
    entry.id = each.key;
    entry.owner = &edit();
    entry.text = properties.translate(each.key, each.text);
    // Entries that can refuses now are shown disabled.
    entry.enabled = can(each.command);
    entry.separator_after = each.separator_after;
    entries.push_back(std::move(entry));
  }
  // The chosen entry's id is compared with each key; an id that matches none runs nothing.
  const MenuEntry chosen = edit().parent().services().context_menu(entries, point);
  for (const MenuCommand& each : menu_commands)
    if (chosen.id == each.key) run(each.command);
}

void ControlEditSkinDrawnImpl::restart_blink() {
  blink_ = 0;
  // When not focused, the caret is still redrawn but no blink timer starts.
  if (edit().is_focused()) edit().start_timer(blink_seconds);
  edit().invalidate_caret();
}

void ControlEditSkinDrawnImpl::show_input_panel(bool read_only) {
  // The panel is raised only for an enabled, writable field.
  edit().parent().services().show_input_panel(edit().is_enabled() && !read_only);
}

}  // namespace skinner
