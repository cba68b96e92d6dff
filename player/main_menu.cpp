/*
 * Builds the main menu's entries from a MainMenuState snapshot, each caption looked up through the
 * skin's properties, and maps a picked screen-off command back to its choice. One table of ids
 * serves both directions, so a choice index, its entry's id and what screen_off_choice returns
 * agree.
 */
#include "player/main_menu.h"

#include "foundation/paths.h"
#include "player/shown_name.h"
#include "skinner/skin/properties.h"

namespace player {

namespace {

using skinner::MenuEntry;

// The screen-off commands, by choice.
constexpr std::u16string_view screen_off_ids[] = {u"ScreenOff_never", u"ScreenOff_10sec", u"ScreenOff_30sec",
                                                  u"ScreenOff_1min", u"ScreenOff_2min"};

// A menu offers at most this many languages; a folder of thousands would make a menu no
// one can use.
constexpr std::size_t max_languages = 64;

// `id` is the command the entry raises and `key` only selects its caption, so the caption can
// follow the language while the command stays fixed.
MenuEntry item(const skinner::Properties& properties, std::u16string_view id, std::u16string_view key,
               bool checked = false) {
  MenuEntry entry;
  entry.id = id;
  entry.text = properties.translate(key, key);
  entry.checked = checked;
  return entry;
}

// A file name as a caption: "&" marks an accelerator in menus, so it is doubled.
std::u16string caption_of(std::u16string_view name) {
  std::u16string caption;
  // E.g. "Rock & Roll" becomes "Rock && Roll", which the menu shows with a single ampersand.
  for (char16_t c : shown_name(name)) {
    caption.push_back(c);
    if (c == u'&') caption.push_back(u'&');
  }
  return caption;
}

}  // namespace

std::vector<MenuEntry> main_menu_entries(const MainMenuState& state, const skinner::Properties& properties) {
  std::vector<MenuEntry> menu;
  if (state.playing) {
    menu.push_back(item(properties, u"Stop", u"Menu_Stop"));
  } else {
    menu.push_back(item(properties, u"RefreshList", u"Menu_RefreshList"));
  }
  // Marks whichever of the two entries was just pushed, so the separator follows Stop and
  // RefreshList alike.
  menu.back().separator_after = true;
  menu.push_back(item(properties, u"Random", u"Menu_Random", state.random));
  menu.push_back(item(properties, u"Repeat", u"Menu_Repeat", state.repeat));
  menu.push_back(item(properties, u"Equalizer", u"Menu_Equalizer", state.equalizer_on));
  menu.back().separator_after = true;

  if (!state.smartphone) {
    MenuEntry screen_off = item(properties, u"ScreenOff", u"Menu_ScreenOff");
    // The bound 5 is the size of screen_off_ids; a state.screen_off outside 0..4 leaves every
    // choice unchecked.
    for (std::int32_t choice = 0; choice < 5; ++choice) {
      const std::u16string_view id = screen_off_ids[choice];
      screen_off.children.push_back(item(properties, id, u"Menu_" + std::u16string(id), state.screen_off == choice));
    }
    menu.push_back(std::move(screen_off));
  }

  if (!state.language_names.empty()) {
    MenuEntry languages = item(properties, u"Language", u"Menu_Language");
    for (const std::u16string& name : state.language_names) {
      // Names past the 64th are dropped; the order of language_names decides which stay.
      if (languages.children.size() == max_languages) break;
      const std::u16string path = state.language_folder + u"/" + name;
      MenuEntry language;
      // The id carries the whole path, e.g. "Language_" + folder + "/Deutsch.lng", so the chosen
      // file is known from the command alone; this caption is not translated.
      language.id = std::u16string(language_command) + path;
      const std::size_t dot = name.rfind(u'.');
      // Only the last dot is cut: "pt.br.lng" shows as "pt.br", and a name without a dot stays
      // whole.
      language.text = caption_of(dot == std::u16string::npos ? name : std::u16string_view(name).substr(0, dot));
      language.checked = os::same_path(path, state.language_path);
      languages.children.push_back(std::move(language));
    }
    menu.push_back(std::move(languages));
  }
  // Lands on the last entry pushed so far: Language, else ScreenOff, else Equalizer.
  menu.back().separator_after = true;

  menu.push_back(item(properties, u"Help", u"Menu_Help"));
  menu.push_back(item(properties, u"About", u"Menu_About"));
  menu.push_back(item(properties, u"Exit", u"Menu_Exit"));
  return menu;
}

std::int32_t screen_off_choice(std::u16string_view command) {
  for (std::int32_t choice = 0; choice < 5; ++choice)
    if (command == screen_off_ids[choice]) return choice;
  return -1;
}

}  // namespace player
