#pragma once
// The soak's invariant: what the main form shows agrees with the player controller and
// the settings. Playing, paused or idle (the play panel, the list's state, the soft keys,
// the status timer, the player's own pause), the loaded file (its title, its row
// selected in its folder, the playlist's current file), the status line and the clock's
// mode, the position within the file, the volume bar and its mark, the folder caption,
// the main menu's captions and check marks (random, repeat, equalizer, language), the
// language in use, and what Settings.xml holds of them.
//
// Threads: the user-interface thread (the form's).
#include <string>
#include <utility>

namespace player {
class FormMain;
}
namespace skinner {
class Properties;
}

namespace soak {

class FormStateCheck {
 public:
  // `settings_path`: the Settings.xml the form writes.
  FormStateCheck(player::FormMain& form, const skinner::Properties& properties, std::string settings_path)
      : form_(form), properties_(properties), settings_path_(std::move(settings_path)) {}

  // The first difference found, as "what: shown X, expected Y"; empty when all agree.
  std::string check();

 private:
  std::string check_soft_keys(bool playing, bool paused);
  std::string check_playing();
  std::string check_idle();
  std::string check_menu();
  std::string check_settings_file();

  player::FormMain& form_;
  const skinner::Properties& properties_;
  std::string settings_path_;
};

}  // namespace soak
