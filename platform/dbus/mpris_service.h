#pragma once
// The player's MPRIS 2 face on the session bus (org.mpris.MediaPlayer2.<name> at
// /org/mpris/MediaPlayer2): desktop media keys, shell widgets and playerctl call its
// methods and read its properties. The program supplies what the properties show and
// what the methods do through MprisPlayer; the service only speaks the protocol.
//
// Property changes go out as PropertiesChanged with their new values whenever update()
// sees a value differ from the one last announced; Position is read live and never
// announced (seeks are reported with seeked()).
//
// Threads: the GUI thread, the one serving the connection.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class BusConnection;

struct MprisState {
  enum class Status { stopped, playing, paused };
  Status status = Status::stopped;
  // An object path naming the loaded file; empty while none is loaded.
  std::string track_id;
  std::int64_t length_us = 0;
  std::string title;  // UTF-8
  std::string url;    // a file:// URL
  double volume = 1.0;
  bool can_play = false;
  bool can_pause = false;
  bool can_go_next = false;
  bool can_go_previous = false;
  bool can_seek = false;
  bool can_control = true;

  bool operator==(const MprisState&) const = default;
};

// What the methods do. Each runs on the GUI thread while the call is served; a false
// return (with a one-line reason) becomes an error reply.
class MprisPlayer {
 public:
  virtual ~MprisPlayer() = default;
  virtual MprisState mpris_state() = 0;
  virtual std::int64_t mpris_position_us() = 0;
  virtual void mpris_raise() = 0;
  virtual void mpris_quit() = 0;
  virtual void mpris_play() = 0;
  virtual void mpris_pause() = 0;
  virtual void mpris_play_pause() = 0;
  virtual void mpris_stop() = 0;
  virtual void mpris_next() = 0;
  virtual void mpris_previous() = 0;
  // To an absolute position in microseconds (already clamped to 0 .. length).
  virtual void mpris_set_position(std::int64_t position_us) = 0;
  virtual bool mpris_open_uri(const std::string& uri, std::string* error) = 0;
  virtual void mpris_set_volume(double volume) = 0;
};

class MprisService {
 public:
  // Null when the service could not be put on the bus, with the reason in `error`.
  // `name` completes the bus name; `identity` and `desktop_entry` are shown by clients.
  static std::unique_ptr<MprisService> start(BusConnection& bus, MprisPlayer& player, const std::string& name,
                                             const std::string& identity, const std::string& desktop_entry,
                                             std::string* error = nullptr);
  virtual ~MprisService() = default;
  // Reads the player's state and announces what changed since the last time.
  virtual void update() = 0;
  // Announces a jump of the position (the Seeked signal).
  virtual void seeked(std::int64_t position_us) = 0;
};

}  // namespace platform
