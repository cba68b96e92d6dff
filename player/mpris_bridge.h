#pragma once
// The main form as the desktop's media player: every MPRIS method runs the command the
// form's own buttons, bars and command line run, so the form, the settings and the
// bookmarks stay as consistent as after a tap. The service is told after every change
// the form may have made (commands, ticks, calls) and announces only what differs.
//
// Threads: the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dbus/mpris_service.h"
#include "player/form_main.h"

namespace player {

class MprisBridge final : public platform::MprisPlayer {
 public:
  explicit MprisBridge(FormMain& form);
  ~MprisBridge() override;
  MprisBridge(const MprisBridge&) = delete;
  MprisBridge& operator=(const MprisBridge&) = delete;

  // Puts the service on `bus`; false (with the reason) when it cannot be.
  bool start(platform::BusConnection& bus, std::string* error);

  // platform::MprisPlayer
  platform::MprisState mpris_state() override;
  std::int64_t mpris_position_us() override;
  void mpris_raise() override;
  void mpris_quit() override;
  void mpris_play() override;
  void mpris_pause() override;
  void mpris_play_pause() override;
  void mpris_stop() override;
  void mpris_next() override;
  void mpris_previous() override;
  void mpris_set_position(std::int64_t position_us) override;
  bool mpris_open_uri(const std::string& uri, std::string* error) override;
  void mpris_set_volume(double volume) override;

 private:
  void on_form_changed(bool seeked);

  FormMain& form_;
  std::unique_ptr<platform::MprisService> service_;
  // Each loaded file gets a track id of its own, so a client's SetPosition for a file
  // that has since changed is recognised as stale.
  std::u16string track_path_;
  std::uint32_t track_number_ = 0;
  bool seeking_ = false;
};

}  // namespace player
