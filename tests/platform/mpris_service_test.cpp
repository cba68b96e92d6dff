/*
 * Tests the MPRIS service end to end on a private session bus, with a FakePlayer that records
 * commands and exposes whatever state the test sets. SetUp starts the bus daemon, opens the
 * service's connection on the runner's loop, fills in the player's state, and only then starts the
 * service. It waits until busctl sees the bus name before any test runs. Each test drives the
 * service with busctl or playerctl through run(), then checks the player's recorded calls, the
 * property values read back, or the signals that a second connection heard.
 */
#include "platform/dbus/mpris_service.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "platform/dbus/bus_connection.h"
#include "tests/platform/dbus_test_loop.h"
#include "tests/support/private_bus.h"

using platform::BusConnection;
using platform::BusKind;
using platform::MprisState;

namespace mpris_service_test {

// Plays nothing: records the commands and shows the state the test sets.
struct FakePlayer : platform::MprisPlayer {
  MprisState mpris_state() override { return state; }
  std::int64_t mpris_position_us() override { return position; }
  void mpris_raise() override { calls.push_back("raise"); }
  void mpris_quit() override { calls.push_back("quit"); }
  void mpris_play() override { calls.push_back("play"); }
  void mpris_pause() override { calls.push_back("pause"); }
  void mpris_play_pause() override { calls.push_back("play_pause"); }
  void mpris_stop() override { calls.push_back("stop"); }
  void mpris_next() override { calls.push_back("next"); }
  void mpris_previous() override { calls.push_back("previous"); }
  // Stores the new position so that a later relative Seek starts from it.
  void mpris_set_position(std::int64_t us) override {
    calls.push_back("position " + std::to_string(us));
    position = us;
  }
  bool mpris_open_uri(const std::string& uri, std::string* error) override {
    calls.push_back("open " + uri);
    if (uri.starts_with("file:///music/")) return true;
    *error = "not a file that can be played: " + uri;
    return false;
  }
  void mpris_set_volume(double volume) override {
    calls.push_back("volume " + std::to_string(volume));
    state.volume = volume;
  }
  MprisState state;
  std::int64_t position = 0;
  std::vector<std::string> calls;
};

// Every can_ flag is true so that no command is turned away for lack of a capability. track_id is
// the path that the SetPosition cases must name, and length_us of 5000000 is the bound the
// out-of-range SetPosition case goes past.
MprisState playing_state() {
  MprisState s;
  s.status = MprisState::Status::playing;
  s.track_id = "/org/tunewell/track/1";
  s.length_us = 5000000;
  s.title = "Song \xC3\xA9";
  s.url = "file:///music/song.wav";
  s.volume = 0.5;
  s.can_play = s.can_pause = s.can_go_next = s.can_go_previous = s.can_seek = true;
  return s;
}

// Each prefix ends in a space, so a method or property can be appended directly.
const std::string busctl_call = "busctl --user call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 ";
const std::string busctl_get = "busctl --user get-property org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 ";
const std::string player_if = "org.mpris.MediaPlayer2.Player ";

class MprisServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon_.running()) GTEST_SKIP() << "dbus-daemon did not start";
    bus_ = BusConnection::open(BusKind::session, runner_.loop());
    ASSERT_TRUE(bus_);
    player_.state = playing_state();
    player_.position = 1000000;
    std::string error;
    service_ = platform::MprisService::start(*bus_, player_, "tunewell", "Tunewell", "tunewell", &error);
    ASSERT_TRUE(service_) << error;
    // The name is taken from the loop.
    ASSERT_EQ(run("busctl --user status org.mpris.MediaPlayer2.tunewell >/dev/null"), 0);
  }
  // A command whose text contains "status" gets one second try after 50 ms of loop time if it
  // first fails. Every other command returns its first exit status, so the loop never reaches its
  // 50th turn.
  int run(const std::string& command, std::string* out = nullptr) {
    for (int i = 0; i < 50; ++i) {
      const int status = runner_.run_command(command, out);
      if (status == 0 || i > 0 || command.find("status") == std::string::npos) return status;
      runner_.run_quietly(50);
    }
    return -1;
  }
  // Returns busctl's typed output, such as s "Playing" followed by a newline. A failed read is
  // recorded as a test failure but still returns whatever was printed.
  std::string get(const std::string& interface_and_property) {
    std::string out;
    EXPECT_EQ(run(busctl_get + interface_and_property, &out), 0) << out;
    return out;
  }
  // Records the PropertiesChanged signals of the service, seen by a second connection.
  void watch_changes() {
    // A second connection sees the service's signals the way another client on the bus would; the
    // match filters on the object path only.
    watcher_ = BusConnection::open(BusKind::session, runner_.loop());
    ASSERT_TRUE(watcher_);
    ASSERT_GE(sd_bus_match_signal(
                  watcher_->raw(), nullptr, nullptr, "/org/mpris/MediaPlayer2", nullptr, nullptr,
                  [](sd_bus_message* m, void* self, sd_bus_error*) -> int {
                    // The lambda captures nothing, so it converts to the plain callback type
                    // sd-bus takes; the fixture arrives through the userdata pointer.
                    static_cast<MprisServiceTest*>(self)->signals_.push_back(describe(m));
                    return 0;
                  },
                  this),
              0);
    ASSERT_TRUE(runner_.run_until([&] { return sd_bus_is_ready(watcher_->raw()) > 0; }));
    // Loop time lets the match registration reach the daemon before anything is announced;
    // signals_ is then cleared so nothing sent earlier counts.
    runner_.run_quietly(100);  // the match reaches the bus
    signals_.clear();
  }
  // "Seeked 123" or "PropertiesChanged Name=value Name=value".
  static std::string describe(sd_bus_message* m) {
    // Turns a signal into text: a Seeked signal with its x argument, or PropertiesChanged with
    // each changed property. Strings, booleans and doubles are printed; any other variant type is
    // printed as its signature and skipped. The invalidated-properties array is never read.
    std::string text = sd_bus_message_get_member(m);
    if (text == "Seeked") {
      std::int64_t at = 0;
      sd_bus_message_read(m, "x", &at);
      return text + " " + std::to_string(at);
    }
    if (text != "PropertiesChanged") return text;
    const char* interface = nullptr;
    sd_bus_message_read(m, "s", &interface);
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* name = nullptr;
      sd_bus_message_read(m, "s", &name);
      text += std::string(" ") + name + "=";
      const char* contents = nullptr;
      sd_bus_message_peek_type(m, nullptr, &contents);
      sd_bus_message_enter_container(m, 'v', contents);
      // For example, a double 0.25 becomes "0.250000" through std::to_string, which is the form
      // the change test expects.
      const std::string type = contents;
      if (type == "s") {
        const char* s = nullptr;
        sd_bus_message_read(m, "s", &s);
        text += s;
      } else if (type == "b") {
        int b = 0;
        sd_bus_message_read(m, "b", &b);
        text += b ? "true" : "false";
      } else if (type == "d") {
        double d = 0;
        sd_bus_message_read(m, "d", &d);
        text += std::to_string(d);
      } else {
        text += type;
        sd_bus_message_skip(m, contents);
      }
      // Two exits per entry: first the variant, then the dict entry, so the next loop turn starts
      // at the next entry.
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    }
    return text;
  }

  // Members are destroyed in reverse order, so the service goes before the player and connections
  // it uses, and the daemon, declared first, outlives them all.
  test::PrivateBus daemon_{test::PrivateBus::Kind::session};
  test::LoopRunner runner_;
  std::unique_ptr<BusConnection> bus_;
  std::unique_ptr<BusConnection> watcher_;
  FakePlayer player_;
  std::unique_ptr<platform::MprisService> service_;
  std::vector<std::string> signals_;
};

// Seek is relative. From the position of 1000000 reset on each turn, 1500000 gives 2500000, and
// -9000000 is expected to stop at 0. The "--" ends busctl's option parsing so that a negative
// number can be passed.
TEST_F(MprisServiceTest, EveryMethodReachesThePlayer) {
  const struct {
    const char* call;
    const char* recorded;
  } cases[] = {
      {"org.mpris.MediaPlayer2 Raise", "raise"},
      {"org.mpris.MediaPlayer2 Quit", "quit"},
      {"org.mpris.MediaPlayer2.Player Play", "play"},
      {"org.mpris.MediaPlayer2.Player Pause", "pause"},
      {"org.mpris.MediaPlayer2.Player PlayPause", "play_pause"},
      {"org.mpris.MediaPlayer2.Player Stop", "stop"},
      {"org.mpris.MediaPlayer2.Player Next", "next"},
      {"org.mpris.MediaPlayer2.Player Previous", "previous"},
      {"org.mpris.MediaPlayer2.Player OpenUri s file:///music/b.wav", "open file:///music/b.wav"},
      {"org.mpris.MediaPlayer2.Player Seek x 1500000", "position 2500000"},
      {"org.mpris.MediaPlayer2.Player Seek x -- -9000000", "position 0"},
      {"org.mpris.MediaPlayer2.Player SetPosition ox /org/tunewell/track/1 4000000", "position 4000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    player_.calls.clear();
    player_.position = 1000000;
    std::string out;
    EXPECT_EQ(run(busctl_call + c.call, &out), 0) << out;
    EXPECT_EQ(player_.calls, std::vector<std::string>{c.recorded});
  }
}

// After the state is reset to its defaults, the test expects Metadata to hold only the NoTrack
// track id, the status to be Stopped and the position to be 0.
TEST_F(MprisServiceTest, PropertiesShowTheStateWithTheirTypes) {
  const std::string metadata = get(player_if + "Metadata");
  EXPECT_NE(metadata.find("\"mpris:trackid\" o \"/org/tunewell/track/1\""), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("\"mpris:length\" x 5000000"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("\"xesam:title\" s \"Song \\303\\251\""), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("\"xesam:url\" s \"file:///music/song.wav\""), std::string::npos) << metadata;
  EXPECT_EQ(get(player_if + "PlaybackStatus"), "s \"Playing\"\n");
  EXPECT_EQ(get(player_if + "Position"), "x 1000000\n");
  EXPECT_EQ(get(player_if + "Volume"), "d 0.5\n");
  EXPECT_EQ(get(player_if + "CanSeek"), "b true\n");
  EXPECT_EQ(get("org.mpris.MediaPlayer2 Identity"), "s \"Tunewell\"\n");

  player_.state = MprisState{};
  service_->update();
  const std::string idle = get(player_if + "Metadata");
  EXPECT_EQ(idle, "a{sv} 1 \"mpris:trackid\" o \"/org/mpris/MediaPlayer2/TrackList/NoTrack\"\n");
  EXPECT_EQ(get(player_if + "PlaybackStatus"), "s \"Stopped\"\n");
  EXPECT_EQ(get(player_if + "Position"), "x 0\n");
}

// An update() that finds nothing changed emits nothing. Status and CanPause, changed together,
// arrive in a single signal.
TEST_F(MprisServiceTest, ChangesAreAnnouncedWithValuesOnlyWhenTheyChange) {
  watch_changes();
  service_->update();  // nothing changed
  player_.state.status = MprisState::Status::paused;
  player_.state.can_pause = false;
  service_->update();
  service_->update();  // again nothing
  player_.state.volume = 0.25;
  service_->update();
  runner_.run_quietly(200);
  EXPECT_EQ(signals_, (std::vector<std::string>{"PropertiesChanged PlaybackStatus=Paused CanPause=false",
                                                "PropertiesChanged Volume=0.250000"}));

  // A seek from a client is reported with Seeked; one the track cannot take is not.
  signals_.clear();
  EXPECT_EQ(run(busctl_call + player_if + "Seek x 1000000"), 0);
  // CanSeek=false is expected to be announced while the refused Seek is handled, with no update()
  // call, and no Seeked follows it.
  player_.state.can_seek = false;
  EXPECT_EQ(run(busctl_call + player_if + "Seek x 1000000"), 0);
  runner_.run_quietly(200);
  EXPECT_EQ(signals_, (std::vector<std::string>{"Seeked 2000000", "PropertiesChanged CanSeek=false"}));
}

// A wrong argument signature, an unknown method, a wrongly typed Volume or a write to the
// read-only PlaybackStatus must fail. A SetPosition naming another track, a negative position, or
// a position past the length of 5000000 must succeed yet reach the player not at all.
TEST_F(MprisServiceTest, BadCallsGetErrorsAndChangeNothing) {
  const struct {
    const char* command;
    bool fails;
  } cases[] = {
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player Seek s far", true},
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player SetPosition "
       "s /org/tunewell/track/1",
       true},
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player Play s now", true},
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player NoSuchMethod",
       true},
      {"set-property org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player Volume "
       "s loud",
       true},
      {"set-property org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player "
       "PlaybackStatus s Paused",
       true},
      // Protocol-correct calls that do not apply: ignored without an error.
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player SetPosition "
       "ox /org/tunewell/track/7 1000",
       false},
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player SetPosition "
       "ox /org/tunewell/track/1 -- -5",
       false},
      {"call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player SetPosition "
       "ox /org/tunewell/track/1 9000000",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    player_.calls.clear();
    std::string out;
    const int status = run(std::string("busctl --user ") + c.command, &out);
    EXPECT_EQ(status != 0, c.fails) << out;
    EXPECT_TRUE(player_.calls.empty());
  }

  std::string out;
  EXPECT_NE(run(busctl_call + player_if + "OpenUri s http://example.com/a.mp3", &out), 0);
  EXPECT_NE(out.find("not a file that can be played"), std::string::npos) << out;
  EXPECT_EQ(get(player_if + "PlaybackStatus"), "s \"Playing\"\n");
}

// Written volumes are expected to be clamped to the range 0 to 1: 2.5 reads back as 1 and -1 reads
// back as 0.
TEST_F(MprisServiceTest, VolumeIsWrittenWithinRange) {
  const struct {
    const char* value;
    const char* reads;
  } cases[] = {{"0.75", "d 0.75\n"}, {"2.5", "d 1\n"}, {"-- -1", "d 0\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(run("busctl --user set-property org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 " + player_if +
                  "Volume d " + c.value),
              0);
    EXPECT_EQ(get(player_if + "Volume"), c.reads);
  }
}

TEST_F(MprisServiceTest, PlayerctlSeesAndDrivesThePlayer) {
  if (run("command -v playerctl >/dev/null") != 0) GTEST_SKIP() << "no playerctl";
  const struct {
    const char* args;
    const char* output;
    const char* recorded;
  } cases[] = {
      {"status", "Playing\n", ""},
      {"metadata title", "Song \xC3\xA9\n", ""},
      {"position", "1.00", ""},  // playerctl adds the time since it read the property
      {"volume", "0.500000\n", ""},
      {"pause", "", "pause"},
      {"play", "", "play"},
      {"next", "", "next"},
      {"previous", "", "previous"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    player_.calls.clear();
    std::string out;
    EXPECT_EQ(run(std::string("playerctl -p tunewell ") + c.args, &out), 0) << out;
    // Output is only compared by prefix, and only the first recorded call is checked against the
    // expected command.
    EXPECT_TRUE(out.starts_with(c.output)) << out;
    EXPECT_EQ(player_.calls.empty() ? "" : player_.calls.front(), std::string(c.recorded));
  }
}

}  // namespace
