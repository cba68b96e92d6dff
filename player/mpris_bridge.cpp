/*
 * Adapts the main form to the MPRIS player interface. start puts the service on the bus and only
 * then hooks the form's change listener, which pushes every form change to the service; the
 * destructor unhooks it so the form never calls a destroyed bridge. Queries read the controller
 * and its loaded file reader, while commands go through the form's named actions or its bars'
 * set_value, as the UI would.
 */
#include "player/mpris_bridge.h"

#include <cmath>

#include "foundation/file_info.h"
#include "foundation/text.h"
#include "player/file_uri.h"

namespace player {

MprisBridge::MprisBridge(FormMain& form) : form_(form) {}

MprisBridge::~MprisBridge() { form_.set_change_listener(nullptr); }

bool MprisBridge::start(platform::BusConnection& bus, std::string* error) {
  service_ = platform::MprisService::start(bus, *this, "tunewell", "Tunewell", "tunewell", error);
  if (!service_) return false;
  form_.set_change_listener([this](bool seeked) { on_form_changed(seeked); });
  return true;
}

void MprisBridge::on_form_changed(bool seeked) {
  if (!service_) return;
  // The service sends what changed; a seek is then reported as Seeked unless seeking_ shows it
  // came from mpris_set_position.
  service_->update();
  // A seek the service asked for is announced by the service itself.
  if (seeked && !seeking_) service_->seeked(mpris_position_us());
}

platform::MprisState MprisBridge::mpris_state() {
  using Status = platform::MprisState::Status;
  PlayerController& controller = form_.controller();
  platform::MprisState state;
  state.volume = controller.player().volume();
  state.can_control = true;
  audio::FileReader* file = controller.reader();
  // Idle, "Play" plays the browser's selected row, or its folder.
  state.can_play = true;
  if (!file) return state;

  // The counter moves only when the path differs from the last one seen, so reopening the same
  // file, even after a stop, keeps its track id.
  if (controller.playing_path() != track_path_) {
    track_path_ = controller.playing_path();
    ++track_number_;
  }
  // A pause by the user and one caused by a call both report Paused.
  state.status = controller.user_paused() || controller.paused_by_call() ? Status::paused : Status::playing;
  state.track_id = "/org/tunewell/track/" + std::to_string(track_number_);
  const double length = file->length_seconds();
  // Seconds to microseconds: 180.5 s gives 180500000; NaN, infinity, or a length of 0 or less
  // gives 0.
  state.length_us = std::isfinite(length) && length > 0 ? static_cast<std::int64_t>(length * 1e6) : 0;
  state.title = liba::utf16_to_utf8(controller.title());
  state.url = file_uri_from_path(controller.playing_path());
  // Only a user pause withholds Pause; while paused by a call it is still offered.
  state.can_pause = !controller.user_paused();
  // Next and previous always act while a file is loaded: past either end playback stops.
  state.can_go_next = true;
  state.can_go_previous = true;
  state.can_seek = file->length() > 0;
  return state;
}

std::int64_t MprisBridge::mpris_position_us() {
  audio::FileReader* file = form_.controller().reader();
  if (!file) return 0;
  const double seconds = file->position_seconds();
  return std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(seconds * 1e6) : 0;
}

void MprisBridge::mpris_raise() { form_.on_copy_data(u""); }

void MprisBridge::mpris_quit() { form_.on_action(u"Exit"); }

void MprisBridge::mpris_play() {
  PlayerController& controller = form_.controller();
  if (controller.is_opening_from_idle()) return;  // already on its way
  // Stopped goes to Play, user-paused to Resume; playing, or paused only by a call, does nothing
  // here.
  if (!controller.is_playing())
    form_.on_action(u"Play");
  else if (controller.user_paused())
    form_.on_action(u"Resume");
}

void MprisBridge::mpris_pause() {
  PlayerController& controller = form_.controller();
  if (controller.is_playing() && !controller.user_paused()) form_.on_action(u"Pause");
}

void MprisBridge::mpris_play_pause() {
  PlayerController& controller = form_.controller();
  // Pauses when actively playing; otherwise takes the Play path, which also resumes a user pause.
  if (controller.is_playing() && !controller.user_paused())
    form_.on_action(u"Pause");
  else
    mpris_play();
}

void MprisBridge::mpris_stop() {
  // Idle, with nothing playing or opening, no Stop action is raised.
  if (form_.controller().is_playing_or_opening()) form_.on_action(u"Stop");
}

// Next and previous reuse the display panel's Right and Left actions.
void MprisBridge::mpris_next() { form_.on_action(u"DisplayRight"); }

void MprisBridge::mpris_previous() { form_.on_action(u"DisplayLeft"); }

void MprisBridge::mpris_set_position(std::int64_t position_us) {
  audio::FileReader* file = form_.controller().reader();
  if (!file) return;
  const double length = file->length_seconds();
  // Written as !(length > 0) so a NaN length is refused too.
  if (!(length > 0)) return;
  // The position bar's own path: the form seeks as when the user drags it.
  seeking_ = true;
  // E.g. 90000000 us in a 180 s file sets the bar to 0.5; seeking_ is true only while this call
  // runs.
  form_.panel_play().position_panel().bar().set_value(static_cast<double>(position_us) / 1e6 / length);
  seeking_ = false;
}

bool MprisBridge::mpris_open_uri(const std::string& uri, std::string* error) {
  const std::optional<std::u16string> path = path_from_file_uri(uri);
  if (!path) {
    *error = "not a local file URI: " + uri;
    return false;
  }
  // The file is opened only when the path names an existing entry that is not a directory.
  const os::FileInfo info(*path);
  if (!info.exists() || info.is_directory()) {
    *error = "no such file: " + uri;
    return false;
  }
  form_.open_path(*path);
  return true;
}

void MprisBridge::mpris_set_volume(double volume) {
  // The volume bar's own path: the bar moves and the player follows it.
  form_.panel_play().levels_panel().volume().set_value(volume);
}

}  // namespace player
