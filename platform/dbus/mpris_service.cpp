/*
 * Publishes the player on the session bus as an MPRIS object with a root and a player interface,
 * each described by a static sd-bus vtable whose userdata is the MprisServiceBus. shown_ holds the
 * last state snapshot taken from the player; every property getter reads it, except Position,
 * which is read live. update() takes a fresh snapshot, compares it with shown_ and emits one
 * PropertiesChanged naming the properties that differ, and every method handler calls into the
 * player and then update(). start() refuses a closed bus, registers both vtables and then requests
 * the bus name without waiting for the answer.
 */
#include "platform/dbus/mpris_service.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dbus/bus_connection.h"

namespace platform {
namespace {

// Both interfaces are registered on this single path.
constexpr const char* object_path = "/org/mpris/MediaPlayer2";
constexpr const char* root_interface = "org.mpris.MediaPlayer2";
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";
// Sent as the track id when nothing is loaded, since that property is an object path and cannot be
// empty.
constexpr const char* no_track = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

class MprisServiceBus;

// Valid only while the vtable slots are registered, since both were registered with `this` as
// userdata.
MprisServiceBus& self_of(void* userdata) { return *static_cast<MprisServiceBus*>(userdata); }

class MprisServiceBus final : public MprisService {
 public:
  MprisServiceBus(BusConnection& bus, MprisPlayer& player, std::string identity, std::string desktop_entry)
      : bus_(bus), player_(player), identity_(std::move(identity)), desktop_entry_(std::move(desktop_entry)) {}
  // Unrefs the vtable slots, so the object leaves the bus and no handler can run with a freed
  // `this`.
  ~MprisServiceBus() override {
    for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
  }

  int register_on_bus(const std::string& name);

  // E.g. when only the volume moved from 0.5 to 0.7, changed ends as {"Volume", nullptr} and a
  // single signal names that one property.
  void update() override {
    if (!bus_.raw()) return;
    const MprisState next = player_.mpris_state();
    std::vector<const char*> changed;
    auto differs = [&](bool d, const char* property) {
      if (d) changed.push_back(property);
    };
    differs(next.status != shown_.status, "PlaybackStatus");
    // Metadata is one property, announced when any of these four fields changes.
    differs(next.track_id != shown_.track_id || next.length_us != shown_.length_us || next.title != shown_.title ||
                next.url != shown_.url,
            "Metadata");
    differs(next.volume != shown_.volume, "Volume");
    differs(next.can_play != shown_.can_play, "CanPlay");
    differs(next.can_pause != shown_.can_pause, "CanPause");
    differs(next.can_go_next != shown_.can_go_next, "CanGoNext");
    differs(next.can_go_previous != shown_.can_go_previous, "CanGoPrevious");
    differs(next.can_seek != shown_.can_seek, "CanSeek");
    differs(next.can_control != shown_.can_control, "CanControl");
    // Must come before the emit, or the getters would announce the previous values.
    shown_ = next;
    if (changed.empty()) return;
    // sd-bus takes the property names as a null-terminated list.
    changed.push_back(nullptr);
    // sd-bus reads the values through the getters below, which show shown_.
    sd_bus_emit_properties_changed_strv(bus_.raw(), object_path, player_interface, const_cast<char**>(changed.data()));
  }

  void seeked(std::int64_t position_us) override {
    // Position is not announced through PropertiesChanged (its vtable flags are 0), so jumps are
    // reported with this signal instead.
    if (bus_.raw()) sd_bus_emit_signal(bus_.raw(), object_path, player_interface, "Seeked", "x", position_us);
  }

  // Method handlers: every command refreshes the announced state at once, so a client
  // that reads back after its call sees the result.
  template <void (MprisPlayer::*command)()>
  static int simple(sd_bus_message* m, void* userdata, sd_bus_error*) {
    // One instance of this template per player member function serves each argument-less method in
    // the vtables.
    MprisServiceBus& self = self_of(userdata);
    (self.player_.*command)();
    self.update();
    return sd_bus_reply_method_return(m, "");
  }

  static int seek(sd_bus_message* m, void* userdata, sd_bus_error*) {
    MprisServiceBus& self = self_of(userdata);
    std::int64_t offset = 0;
    // A negative return makes sd-bus answer the caller with an error reply.
    if (int r = sd_bus_message_read(m, "x", &offset); r < 0) return r;
    // Refreshed first, so can_seek and length_us describe the player now rather than at the last
    // announcement.
    self.update();
    if (self.shown_.can_seek) {
      const std::int64_t from = self.player_.mpris_position_us();
      // A seek past the end goes to the next track, as the protocol asks.
      if (offset > 0 && from > self.shown_.length_us - offset) {
        self.player_.mpris_next();
      } else {
        // A backward seek stops at the start: a position of 5 000 000 with an offset of -8 000 000
        // gives 0.
        self.player_.mpris_set_position(std::max<std::int64_t>(0, from + offset));
        // Announces the position the player reports after the jump, not the one that was asked
        // for.
        self.seeked(self.player_.mpris_position_us());
      }
      self.update();
    }
    return sd_bus_reply_method_return(m, "");
  }

  static int set_position(sd_bus_message* m, void* userdata, sd_bus_error*) {
    MprisServiceBus& self = self_of(userdata);
    const char* track = nullptr;
    std::int64_t position = 0;
    if (int r = sd_bus_message_read(m, "ox", &track, &position); r < 0) return r;
    self.update();
    // A stale track id or a position outside the track is ignored, as the protocol asks.
    if (self.shown_.can_seek && track && self.shown_.track_id == track && position >= 0 &&
        position <= self.shown_.length_us) {
      self.player_.mpris_set_position(position);
      self.seeked(self.player_.mpris_position_us());
      self.update();
    }
    return sd_bus_reply_method_return(m, "");
  }

  static int open_uri(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    MprisServiceBus& self = self_of(userdata);
    const char* uri = nullptr;
    if (int r = sd_bus_message_read(m, "s", &uri); r < 0) return r;
    std::string why;
    // A missing uri reaches the player as the empty string; on refusal the player's reason becomes
    // an InvalidArgs error.
    if (!self.player_.mpris_open_uri(uri ? uri : "", &why)) {
      self.error_text_ = why;
      return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, self.error_text_.c_str());
    }
    self.update();
    return sd_bus_reply_method_return(m, "");
  }

  // Property getters.
  static int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
    // Stopped falls through to the return below, and so does any value outside the three listed.
    switch (self_of(userdata).shown_.status) {
      case MprisState::Status::playing: return sd_bus_message_append(reply, "s", "Playing");
      case MprisState::Status::paused: return sd_bus_message_append(reply, "s", "Paused");
      case MprisState::Status::stopped: break;
    }
    return sd_bus_message_append(reply, "s", "Stopped");
  }

  static int get_metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                          sd_bus_error*) {
    const MprisState& s = self_of(userdata).shown_;
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0) return r;
    const bool loaded = !s.track_id.empty();
    // Whether a track is loaded depends on track_id alone; without one, the metadata holds only
    // the NoTrack id.
    r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", loaded ? s.track_id.c_str() : no_track);
    if (r >= 0 && loaded) r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", s.length_us);
    if (r >= 0 && loaded) r = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", s.title.c_str());
    // The URL entry is left out when the player has none.
    if (r >= 0 && loaded && !s.url.empty()) r = sd_bus_message_append(reply, "{sv}", "xesam:url", "s", s.url.c_str());
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
  }

  static int get_position(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                          sd_bus_error*) {
    MprisServiceBus& self = self_of(userdata);
    // Read from the player at each request; 0 while no track is loaded.
    return sd_bus_message_append(reply, "x", self.shown_.track_id.empty() ? 0 : self.player_.mpris_position_us());
  }

  static int get_volume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
    return sd_bus_message_append(reply, "d", self_of(userdata).shown_.volume);
  }

  static int set_volume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                        sd_bus_error*) {
    MprisServiceBus& self = self_of(userdata);
    double volume = 0;
    if (int r = sd_bus_message_read(value, "d", &volume); r < 0) return r;
    // Comparisons with NaN are false, so NaN becomes 0 here just as a negative does; 1.7 becomes
    // 1.0 below.
    if (!(volume >= 0.0)) volume = 0.0;  // NaN and negatives: silence
    if (volume > 1.0) volume = 1.0;
    // When the player is not controllable, the write is ignored but still answered with success.
    if (self.shown_.can_control) self.player_.mpris_set_volume(volume);
    self.update();
    return 0;
  }

  template <bool MprisState::*flag>
  static int get_flag(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                      sd_bus_error*) {
    // The "b" type takes an int through the varargs, hence the cast from bool.
    return sd_bus_message_append(reply, "b", static_cast<int>(self_of(userdata).shown_.*flag));
  }

  static int get_identity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                          sd_bus_error*) {
    return sd_bus_message_append(reply, "s", self_of(userdata).identity_.c_str());
  }
  static int get_desktop_entry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                               void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", self_of(userdata).desktop_entry_.c_str());
  }

 private:
  BusConnection& bus_;
  MprisPlayer& player_;
  std::string identity_;
  std::string desktop_entry_;
  std::string error_text_;
  MprisState shown_;
  std::vector<sd_bus_slot*> slots_;
};

int get_true(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}
int get_false(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 0);
}
int get_rate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "d", 1.0);
}
int get_schemes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // "as" takes the element count followed by that many strings.
  return sd_bus_message_append(reply, "as", 1, "file");
}
int get_mime_types(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // The count 6 must match the number of strings that follow.
  return sd_bus_message_append(reply, "as", 6, "audio/mpeg", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-wav",
                               "audio/x-musepack", "audio/x-gsm");
}

using S = MprisServiceBus;
using P = MprisPlayer;
// Properties carrying this flag are the ones update() compares and announces.
constexpr auto change = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

const sd_bus_vtable root_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", &S::simple<&P::mpris_raise>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", &S::simple<&P::mpris_quit>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", get_true, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", get_true, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", get_false, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", &S::get_identity, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", &S::get_desktop_entry, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", get_schemes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", get_mime_types, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

const sd_bus_vtable player_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", &S::simple<&P::mpris_next>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", &S::simple<&P::mpris_previous>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", &S::simple<&P::mpris_pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", &S::simple<&P::mpris_play_pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", &S::simple<&P::mpris_stop>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", &S::simple<&P::mpris_play>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", &S::seek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", &S::set_position, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", &S::open_uri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", &S::get_status, 0, change),
    SD_BUS_PROPERTY("Rate", "d", get_rate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", get_rate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", get_rate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Metadata", "a{sv}", &S::get_metadata, 0, change),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", &S::get_volume, &S::set_volume, 0,
                             change | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Position", "x", &S::get_position, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", &S::get_flag<&MprisState::can_go_next>, 0, change),
    SD_BUS_PROPERTY("CanGoPrevious", "b", &S::get_flag<&MprisState::can_go_previous>, 0, change),
    SD_BUS_PROPERTY("CanPlay", "b", &S::get_flag<&MprisState::can_play>, 0, change),
    SD_BUS_PROPERTY("CanPause", "b", &S::get_flag<&MprisState::can_pause>, 0, change),
    SD_BUS_PROPERTY("CanSeek", "b", &S::get_flag<&MprisState::can_seek>, 0, change),
    SD_BUS_PROPERTY("CanControl", "b", &S::get_flag<&MprisState::can_control>, 0, change),
    SD_BUS_VTABLE_END};

// Takes the snapshot before registering, so getters never read an empty state once the object is
// on the bus. A slot is kept only after its registration succeeds; if the second one fails, the
// first stays in slots_ and the destructor removes it when start() drops the service.
int MprisServiceBus::register_on_bus(const std::string& name) {
  shown_ = player_.mpris_state();
  sd_bus_slot* slot = nullptr;
  int r = sd_bus_add_object_vtable(bus_.raw(), &slot, object_path, root_interface, root_vtable, this);
  if (r < 0) return r;
  slots_.push_back(slot);
  r = sd_bus_add_object_vtable(bus_.raw(), &slot, object_path, player_interface, player_vtable, this);
  if (r < 0) return r;
  slots_.push_back(slot);
  // Asynchronous: the GUI thread does not wait for the bus.
  return sd_bus_request_name_async(bus_.raw(), nullptr, ("org.mpris.MediaPlayer2." + name).c_str(), 0, nullptr,
                                   nullptr);
}

}  // namespace

std::unique_ptr<MprisService> MprisService::start(BusConnection& bus, MprisPlayer& player, const std::string& name,
                                                  const std::string& identity, const std::string& desktop_entry,
                                                  std::string* error) {
  if (!bus.raw()) {
    if (error) *error = "MPRIS: no session bus";
    return nullptr;
  }
  auto service = std::make_unique<MprisServiceBus>(bus, player, identity, desktop_entry);
  // A failed registration returns a negative errno, turned into text for `error`.
  if (const int r = service->register_on_bus(name); r < 0) {
    if (error) *error = std::string("MPRIS: ") + std::strerror(-r);
    return nullptr;
  }
  return service;
}

}  // namespace platform
