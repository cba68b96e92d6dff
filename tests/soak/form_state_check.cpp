/*
 * Checks that the main form's visible state agrees with the player controller, the settings, the
 * translations and the saved Settings.xml, and returns the first mismatch as a message, or empty
 * text when everything agrees. check runs the general checks, then the soft keys, then the playing
 * or idle checks, then volume, folder caption, language and menu, and the settings file last.
 * SOAK_RETURN_IF stops at the first non-empty message. differs builds that message with printable,
 * which quotes UTF-16 strings as UTF-8 and prints bools as true or false.
 */
#include "tests/soak/form_state_check.h"

#include <sstream>
#include <type_traits>

#include "foundation/text.h"
#include "player/file_row.h"
#include "player/folder_caption.h"
#include "player/form_main.h"
#include "player/status_texts.h"
#include "skinner/menus/menu_text.h"
#include "skinner/skin/properties.h"
#include "tests/support/test_support.h"

namespace soak {

namespace {

std::string utf8(std::u16string_view text) { return liba::utf16_to_utf8(text); }

// Only std::u16string gets quoted and converted; any other type must be printable with operator<<.
template <class T>
std::string printable(const T& value) {
  if constexpr (std::is_same_v<T, std::u16string>) {
    return "\"" + utf8(value) + "\"";
  } else {
    std::ostringstream out;
    out << std::boolalpha << value;
    return out.str();
  }
}

// "what: shown X, expected Y" when they differ, else empty.
template <class T>
std::string differs(const char* what, const T& shown, const T& expected) {
  if (shown == expected) return {};
  return std::string(what) + ": shown " + printable(shown) + ", expected " + printable(expected);
}

// Keeps the text before the last '/': "/a/b.mp3" gives "/a", "/b.mp3" gives "/", and "b.mp3" with
// no slash gives empty text.
std::u16string folder_of(std::u16string_view path) {
  const std::size_t separator = path.rfind(u'/');
  if (separator == std::u16string_view::npos) return {};
  return separator == 0 ? std::u16string(u"/") : std::u16string(path.substr(0, separator));
}

// The value of `attribute="..."` in the XML text; empty when missing.
std::string attribute_of(const std::string& xml, const std::string& attribute) {
  // The leading space keeps "Random" from matching inside a longer name such as "XRandom". Only
  // the first match counts, and a missing closing quote gives empty text.
  const std::string key = " " + attribute + "=\"";
  const std::size_t at = xml.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  const std::size_t end = xml.find('"', start);
  return end == std::string::npos ? std::string() : xml.substr(start, end - start);
}

// Searches only the given level, not the children, and returns the first entry with that id.
const skinner::MenuEntry* find_entry(const std::vector<skinner::MenuEntry>& entries, std::u16string_view id) {
  for (const skinner::MenuEntry& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace

// Evaluates the text once into a local and returns it if non-empty; do/while(false) lets the macro
// stand as one statement after an if.
#define SOAK_RETURN_IF(text)          \
  do {                                \
    std::string found_ = (text);      \
    if (!found_.empty()) return found_; \
  } while (false)

std::string FormStateCheck::check() {
  player::PlayerController& controller = form_.controller();
  const bool playing = controller.is_playing();
  SOAK_RETURN_IF(differs("play panel shown", form_.panel_play().is_visible(), playing));
  SOAK_RETURN_IF(differs("file list enabled", form_.files().is_enabled(), !playing));
  // A non-zero timer id counts as running.
  SOAK_RETURN_IF(differs("status timer running", form_.status_timer() != 0, playing));
  // Either a user pause or a pause by a call makes the player count as paused.
  SOAK_RETURN_IF(check_soft_keys(playing, controller.user_paused() || controller.paused_by_call()));
  SOAK_RETURN_IF(playing ? check_playing() : check_idle());

  // The volume bar is the player's volume, and its mark shows whether it is above 0.
  player::PanelLevels& levels = form_.panel_play().levels_panel();
  SOAK_RETURN_IF(differs("volume bar", levels.volume().value(), controller.player().volume()));
  SOAK_RETURN_IF(differs("volume mark", levels.volume_mark().checked(), controller.player().volume() > 0.0));

  const std::u16string& folder = form_.files().current_folder();
  if (folder.empty()) return "the file list shows no folder";
  SOAK_RETURN_IF(differs("folder caption", form_.folder_caption().text(),
                         player::folder_caption_text(form_.folder_caption(), folder, form_.files().is_root())));
  SOAK_RETURN_IF(differs("language in use", properties_.language_path(), form_.settings().language_path));
  SOAK_RETURN_IF(check_menu());
  // The last check's message is returned as it is, empty when everything matched.
  return check_settings_file();
}

std::string FormStateCheck::check_soft_keys(bool playing, bool paused) {
  // Idle gives play; playing and paused gives resume; playing and not paused gives pause.
  const player::SoftKey expected = !playing ? player::SoftKey::play : paused ? player::SoftKey::resume : player::SoftKey::pause;
  const struct {
    player::SoftKey key;
    const char16_t* id;
  } keys[] = {{player::SoftKey::play, u"Play"}, {player::SoftKey::pause, u"Pause"}, {player::SoftKey::resume, u"Resume"}};
  std::u16string left_text;
  // Exactly the expected key must be visible. Its translated id, with markers removed and ":)" as
  // the fallback, becomes the text expected on the left button.
  for (const auto& k : keys) {
    const bool shown = form_.soft_key(k.key).is_visible();
    if (shown != (k.key == expected))
      return "soft key " + utf8(k.id) + (shown ? " shown" : " hidden") + " while " +
             (!playing ? "idle" : paused ? "paused" : "playing");
    if (k.key == expected) left_text = skinner::text_without_markers(properties_.translate(k.id, u":)"));
  }
  const auto& buttons = form_.impl().window().menu_bar().buttons;
  // The bar must hold exactly two buttons: the left one for the state's key and the right one for
  // Menu.
  if (buttons.size() != 2) return "the bar shows " + std::to_string(buttons.size()) + " soft keys, not 2";
  SOAK_RETURN_IF(differs("left soft key", buttons[0].text, left_text));
  return differs("right soft key", buttons[1].text, skinner::text_without_markers(properties_.translate(u"Menu", u":)")));
}

std::string FormStateCheck::check_playing() {
  player::PlayerController& controller = form_.controller();
  const std::u16string& path = controller.playing_path();
  if (path.empty()) return "a chain is loaded without a path";
  SOAK_RETURN_IF(differs("playlist's current file", controller.playlist().current_path(), path));
  SOAK_RETURN_IF(differs("folder shown while playing", form_.files().current_folder(), folder_of(path)));
  SOAK_RETURN_IF(differs("row selected while playing", form_.files().selected_path(), path));
  SOAK_RETURN_IF(differs("title", form_.panel_play().display_panel().title().text(), controller.title()));

  const player::Playlist& list = controller.playlist();
  // Lets status_line look texts up through the same properties as the form.
  const player::Translate translate = [this](std::u16string_view key, std::u16string_view fallback) {
    return properties_.translate(key, fallback);
  };
  SOAK_RETURN_IF(differs("status line", form_.status_line().text(),
                         player::status_line(translate, list.random, list.repeat, list.current(), list.count())));

  // The player's thread has done what it was asked, so its pause is the controller's.
  controller.player().wait_until_idle();
  SOAK_RETURN_IF(differs("player paused", controller.player().is_paused(),
                         controller.user_paused() || controller.paused_by_call()));

  const double bar = form_.panel_play().position_panel().bar().value();
  // The negated range test also rejects NaN, which fails both comparisons.
  if (!(bar >= 0.0 && bar <= 1.0)) return "position bar at " + std::to_string(bar);
  audio::FileReader* reader = controller.reader();
  if (reader == nullptr) return "a chain is loaded without a reader";
  const std::int32_t position = reader->position(), length = reader->length();
  // A length of 0 or less means it is unknown, so only a negative position is caught then.
  if (position < 0 || (length > 0 && position > length))
    return "position " + std::to_string(position) + " of " + std::to_string(length);
  // The clock's sign is its mode: the time left has a "-" (but at 0).
  const std::u16string clock = form_.panel_play().display_panel().clock().text();
  if (controller.elapsed_mode() && clock.starts_with(u"-")) return "clock " + utf8(clock) + " in elapsed mode";
  // "0:00:00" is accepted without a sign, as the time left at its end.
  if (!controller.elapsed_mode() && !clock.starts_with(u"-") && clock != u"0:00:00")
    return "clock " + utf8(clock) + " in time-left mode";
  return {};
}

std::string FormStateCheck::check_idle() {
  player::PlayerController& controller = form_.controller();
  SOAK_RETURN_IF(differs("loaded path while idle", controller.playing_path(), std::u16string()));
  // While idle, the status line shows the selected row's size text for a file, and empty text for
  // any other kind of row.
  const player::FileRow row = form_.files().row_at(form_.files().selected_row());
  return differs("status line while idle", form_.status_line().text(),
                 row.kind == player::FileKind::file ? row.size_text : std::u16string());
}

std::string FormStateCheck::check_menu() {
  player::PlayerController& controller = form_.controller();
  skinner::MenuEntry menu;
  menu.id = u"Menu";
  // on_menu_popup fills the children of an entry whose id is "Menu"; a false result or no children
  // both count as failures.
  if (!form_.on_menu_popup(menu) || menu.children.empty()) return "the main menu is empty";
  const skinner::MenuEntry& first = menu.children.front();
  const bool playing = controller.is_playing();
  SOAK_RETURN_IF(differs("first menu entry", first.id, std::u16string(playing ? u"Stop" : u"RefreshList")));
  // The key itself is the fallback, so an untranslated caption must equal its key.
  SOAK_RETURN_IF(differs("first menu entry's caption", first.text,
                         properties_.translate(playing ? u"Menu_Stop" : u"Menu_RefreshList",
                                               playing ? u"Menu_Stop" : u"Menu_RefreshList")));
  const struct {
    const char16_t* id;
    bool expected;
  } marks[] = {{u"Random", controller.playlist().random},
               {u"Repeat", controller.playlist().repeat},
               {u"Equalizer", form_.settings().equalizer_on}};
  // Each mark entry must exist at the top level of the menu, and its check must match the playlist
  // or the settings.
  for (const auto& mark : marks) {
    const skinner::MenuEntry* entry = find_entry(menu.children, mark.id);
    if (entry == nullptr) return "no menu entry " + utf8(mark.id);
    SOAK_RETURN_IF(differs(("menu mark of " + utf8(mark.id)).c_str(), entry->checked, mark.expected));
  }
  const skinner::MenuEntry* languages = find_entry(menu.children, u"Language");
  if (languages == nullptr) return "no language submenu";
  // Counts checked entries in the language submenu. Each one must be "Language_" plus the language
  // path, and the count must be exactly 1, so none checked and two checked both fail.
  int checked = 0;
  for (const skinner::MenuEntry& language : languages->children) {
    if (!language.checked) continue;
    ++checked;
    SOAK_RETURN_IF(differs("language checked in the menu", language.id, u"Language_" + properties_.language_path()));
  }
  return differs("languages checked in the menu", checked, 1);
}

std::string FormStateCheck::check_settings_file() {
  // Every change of these saves the settings at once.
  const std::string xml = test::read_file(settings_path_);
  player::PlayerController& controller = form_.controller();
  SOAK_RETURN_IF(differs("Random in Settings.xml", attribute_of(xml, "Random"),
                         std::string(controller.playlist().random ? "true" : "false")));
  SOAK_RETURN_IF(differs("Repeat in Settings.xml", attribute_of(xml, "Repeat"),
                         std::string(controller.playlist().repeat ? "true" : "false")));
  SOAK_RETURN_IF(differs("EqualizerOn in Settings.xml", attribute_of(xml, "EqualizerOn"),
                         std::string(form_.settings().equalizer_on ? "true" : "false")));
  // Compares the Language attribute with the UTF-8 form of the settings' language path.
  return differs("Language in Settings.xml", attribute_of(xml, "Language"), utf8(form_.settings().language_path));
}

}  // namespace soak
