#include "skinner/menus/soft_key_menus.h"

#include "skinner/menus/bar_popup.h"
#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_text.h"

namespace skinner {

void SoftKeyMenus::rebuild() {
  SoftKeyContents contents = soft_key_contents(host_.menus().items(), host_.properties());
  MenuBar bar;
  bar.buttons.resize(2);
  for (int i = 0; i < 2; ++i) {
    keys_[i] = std::move(contents.keys[i]);
    // A key of one entry is that entry; a key of several only holds them.
    numbers_[i] = keys_[i].owner ? commands_.add(keys_[i]) : 0;
    for (const MenuEntry& child : keys_[i].children) commands_.add_tree(child);
    bar.buttons[static_cast<std::size_t>(i)].text = text_without_markers(keys_[i].text);
    bar.buttons[static_cast<std::size_t>(i)].enabled = !key_is_empty(keys_[i]) && keys_[i].enabled;
    bar.buttons[static_cast<std::size_t>(i)].opens_menu = !keys_[i].children.empty();
  }
  host_.set_menu_bar(bar);
}

void SoftKeyMenus::press(int index) {
  index &= 1;
  const MenuEntry& key = keys_[index];
  if (key_is_empty(key) || !key.enabled) return;
  if (key.children.empty()) {
    commands_.choose(numbers_[index]);
    return;
  }
  // The menu is filled again as it opens.
  SoftKeyContents fresh = soft_key_contents(host_.menus().items(), host_.properties());
  MenuEntry& now = fresh.keys[index];
  if (now.children.empty()) {
    // The key lost its menu since it was shown: it runs what it holds now, if anything.
    if (!key_is_empty(now) && now.enabled) commands_.choose(commands_.add(now));
    return;
  }
  run_bar_popup(host_, commands_, std::move(now.children), index, index == 1);
}

}  // namespace skinner
