// The D-Bus handlers on hostile messages: the call sources' signal and reply handlers
// (oFono, ModemManager) and the MPRIS service's methods and property setters, fed messages
// whose bodies the input decodes into typed values (strings, integers, doubles, booleans,
// object paths, variants, arrays, dictionaries, structures), of any signature.
//
// No bus daemon runs: the program's own connection (BusConnection) reaches a socket this
// target listens on, where an in-process peer speaks for the bus. It answers the bus
// driver's calls (Hello, AddMatch, GetNameOwner, RequestName), owns the telephony service
// as ":1.5", answers the source's calls with input-made replies, and sends input-made
// signals from that owner; or it calls the MPRIS methods with input-made arguments.
// sd-bus reads each message off the socket as it would from the bus, and dispatches it to
// the same handlers.
//
// What must hold: nothing breaks; every method call gets one reply; a call is reported
// disconnected only after it was reported connected, with texts within their bound; the
// player is asked only for positions within the track and volumes within 0..1; OpenUri
// opens only absolute paths.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "fuzz/input_file.h"
#include "platform/call_source/call_table.h"
#include "platform/call_source/modemmanager/call_source_modemmanager.h"
#include "platform/call_source/ofono/call_source_ofono.h"
#include "platform/dbus/bus_connection.h"
#include "platform/dbus/mpris_service.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "player/file_uri.h"

namespace {

using fuzz::scratch;
using fuzz::check;

// ---- the input --------------------------------------------------------------------

class Input {
 public:
  // Reads consume the input from the front; p_ and n_ always describe what is left.
  Input(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
  bool empty() const { return n_ == 0; }
  // Returns 0 once the input is used up, so every choice drawn from it still has a defined result.
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  template <class T>
  T number() {
    T v{};
    const std::size_t k = std::min(sizeof v, n_);
    std::memcpy(&v, p_, k);
    p_ += k;
    n_ -= k;
    return v;
  }
  std::string bytes(std::size_t max) {
    // The length is one byte modulo max + 1, clipped to what remains: with max 40, a byte of 100
    // asks for 100 % 41 = 18 bytes.
    const std::size_t k = std::min<std::size_t>(byte() % (max + 1), n_);
    std::string s(reinterpret_cast<const char*>(p_), k);
    p_ += k;
    n_ -= k;
    return s;
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

// Property names, state words, interface names, URIs, a number and the empty string; text draws
// from these three times in four.
const char* const words[] = {"State", "Number", "Direction", "Name", "LineIdentification", "Interfaces", "Calls",
                             "active", "disconnected", "incoming", "waiting", "dialing", "alerting", "held",
                             "org.ofono.VoiceCallManager", "org.freedesktop.ModemManager1.Modem.Voice",
                             "org.freedesktop.ModemManager1.Call", "org.mpris.MediaPlayer2.Player",
                             "org.mpris.MediaPlayer2", "Volume", "Metadata", "PlaybackStatus", "Position", "Rate",
                             "file:///tmp/a.mp3", "file://localhost/tmp/%41%2F", "file:///", "+15551234", ""};
// Fixed object paths, which object_path draws three times in four.
const char* const paths[] = {"/", "/modem0", "/modem0/voicecall01", "/modem0/voicecall02", "/modem1",
                             "/org/freedesktop/ModemManager1", "/org/freedesktop/ModemManager1/Modem/0",
                             "/org/freedesktop/ModemManager1/Call/1", "/org/freedesktop/ModemManager1/Call/2",
                             "/org/mpris/MediaPlayer2", "/org/tunewell/track/1", "/org/tunewell/track/2",
                             "/org/mpris/MediaPlayer2/TrackList/NoTrack"};
// Complete types a value may take; the ones the handlers read come first.
const char* const shapes[] = {"s", "o", "i", "u", "x", "d", "b", "v", "as", "ao", "a{sv}", "a(oa{sv})",
                              "a{sa{sv}}", "a{oa{sa{sv}}}", "(oa{sv})", "ai", "y", "n", "q", "t", "g", "ay"};

template <class T, std::size_t N>
const T& pick(const T (&table)[N], Input& in) {
  // One byte modulo the table's length picks the entry; with the input used up this is the first
  // entry.
  return table[in.byte() % N];
}

std::string text(Input& in) {
  // One time in four a raw string is used: NUL bytes are dropped, and text that is not valid UTF-8
  // is replaced by a table word, since D-Bus strings may hold neither.
  if (in.byte() % 4 != 0) return pick(words, in);
  std::string s = in.bytes(40);
  std::string clean;
  for (char c : s)
    if (c != '\0') clean.push_back(c);
  return liba::is_valid_utf8(clean) ? clean : std::string(pick(words, in));
}

std::string object_path(Input& in) {
  if (in.byte() % 4 != 0) return pick(paths, in);
  // Made paths start with "/x" and map every byte that is not a letter or digit to '_', giving a
  // valid one-element object path.
  std::string path = "/x";
  for (char c : in.bytes(12)) path.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return path;
}

// The length of the complete type that starts `signature`.
std::size_t complete_type(const std::string& signature, std::size_t at) {
  const char c = signature[at];
  // An array is 'a' plus the one complete type after it: "a{sv}" gives 1 + 4 = 5.
  if (c == 'a') return 1 + complete_type(signature, at + 1);
  if (c != '(' && c != '{') return 1;
  const char close = c == '(' ? ')' : '}';
  std::size_t i = at + 1;
  while (signature[i] != close) i += complete_type(signature, i);
  return i + 1 - at;
}

// Declared ahead because append and append_all call each other.
int append(sd_bus_message* m, const std::string& type, Input& in, int depth);

// The type the services give a property of that name; empty for "any" (a third of the
// time, and for names they do not use).
std::string property_type(const std::string& name, Input& in) {
  if (in.byte() % 3 == 0) return {};
  // State gets a string or an integer by one more byte; each other known name gets one fixed type.
  if (name == "State") return in.byte() % 2 ? "s" : "i";
  if (name == "Direction") return "i";
  if (name == "Interfaces") return "as";
  if (name == "Calls") return "ao";
  if (name == "Number" || name == "Name" || name == "LineIdentification") return "s";
  return {};
}

int append_all(sd_bus_message* m, const std::string& types, Input& in, int depth) {
  // Appends one value per complete type in order: "oa{sv}" gives a path and a property array. The
  // first sd-bus error stops the loop and is returned.
  for (std::size_t i = 0; i < types.size();) {
    const std::size_t k = complete_type(types, i);
    if (int r = append(m, types.substr(i, k), in, depth); r < 0) return r;
    i += k;
  }
  return 0;
}

int append(sd_bus_message* m, const std::string& type, Input& in, int depth) {
  // type always holds exactly one complete type, so its first character decides and the rest gives
  // the contents of a container.
  switch (type[0]) {
    case 's': {
      const std::string s = text(in);
      return sd_bus_message_append_basic(m, 's', s.c_str());
    }
    case 'o': {
      const std::string s = object_path(in);
      return sd_bus_message_append_basic(m, 'o', s.c_str());
    }
    // Always the fixed signature "sv".
    case 'g': return sd_bus_message_append_basic(m, 'g', "sv");
    case 'y': { const auto v = in.number<std::uint8_t>(); return sd_bus_message_append_basic(m, 'y', &v); }
    case 'n': { const auto v = in.number<std::int16_t>(); return sd_bus_message_append_basic(m, 'n', &v); }
    case 'q': { const auto v = in.number<std::uint16_t>(); return sd_bus_message_append_basic(m, 'q', &v); }
    case 'i': {
      // Small numbers are the ones that mean something (states, directions).
      const std::int32_t v = in.byte() % 2 ? in.byte() % 10 : in.number<std::int32_t>();
      return sd_bus_message_append_basic(m, 'i', &v);
    }
    case 'u': { const auto v = in.number<std::uint32_t>(); return sd_bus_message_append_basic(m, 'u', &v); }
    case 'x': { const auto v = in.number<std::int64_t>(); return sd_bus_message_append_basic(m, 'x', &v); }
    case 't': { const auto v = in.number<std::uint64_t>(); return sd_bus_message_append_basic(m, 't', &v); }
    case 'd': { const auto v = in.number<double>(); return sd_bus_message_append_basic(m, 'd', &v); }
    // Booleans are passed to sd-bus as an int holding 0 or 1.
    case 'b': { const int v = in.byte() & 1; return sd_bus_message_append_basic(m, 'b', &v); }
    case 'v': {
      // Past depth 3 a variant holds only a basic type and arrays (below) are empty, so nesting
      // stays bounded whatever the input.
      const std::string inner = depth > 3 ? std::string(1, "soixdb"[in.byte() % 6]) : std::string(pick(shapes, in));
      if (int r = sd_bus_message_open_container(m, 'v', inner.c_str()); r < 0) return r;
      if (int r = append(m, inner, in, depth + 1); r < 0) return r;
      return sd_bus_message_close_container(m);
    }
    case 'a': {
      const std::string element = type.substr(1);
      const bool entry = element[0] == '{';
      // For "{sv}" the braces are stripped, leaving "sv" as each entry's contents.
      const std::string contents = entry ? element.substr(1, element.size() - 2) : element;
      if (int r = sd_bus_message_open_container(m, 'a', element.c_str()); r < 0) return r;
      const int count = depth > 3 ? 0 : in.byte() % 4;
      for (int i = 0; i < count; ++i) {
        if (entry && contents == "sv") {
          // A property: most often a known name with a value of its type.
          if (int r = sd_bus_message_open_container(m, 'e', "sv"); r < 0) return r;
          const std::string name = text(in);
          if (int r = sd_bus_message_append_basic(m, 's', name.c_str()); r < 0) return r;
          const std::string inner = property_type(name, in);
          // Without a chosen type, append("v") opens, fills and closes the variant itself; with
          // one, the variant is opened here and closed after its value below, so either way the
          // entry holds one closed variant.
          if (int r = inner.empty() ? append(m, "v", in, depth + 1) : sd_bus_message_open_container(m, 'v', inner.c_str());
              r < 0)
            return r;
          if (!inner.empty()) {
            if (int r = append(m, inner, in, depth + 1); r < 0) return r;
            if (int r = sd_bus_message_close_container(m); r < 0) return r;
          }
          // Closes the dict entry opened for this property.
          if (int r = sd_bus_message_close_container(m); r < 0) return r;
        } else if (entry) {
          if (int r = sd_bus_message_open_container(m, 'e', contents.c_str()); r < 0) return r;
          if (int r = append_all(m, contents, in, depth + 1); r < 0) return r;
          if (int r = sd_bus_message_close_container(m); r < 0) return r;
        } else if (int r = append(m, element, in, depth + 1); r < 0) {
          return r;
        }
      }
      return sd_bus_message_close_container(m);
    }
    case '(': {
      const std::string contents = type.substr(1, type.size() - 2);
      if (int r = sd_bus_message_open_container(m, 'r', contents.c_str()); r < 0) return r;
      if (int r = append_all(m, contents, in, depth + 1); r < 0) return r;
      return sd_bus_message_close_container(m);
    }
  }
  // Any other type code is refused; the callers then stop building, and the message is not sent.
  return -EINVAL;
}

// A body of up to three values, or, half the time, the shape the handler expects.
int append_body(sd_bus_message* m, Input& in, const char* expected) {
  // The byte choosing the expected body is taken even when there is none; otherwise another byte
  // gives zero to three values of shapes from the table, of any signature.
  if (in.byte() % 2 && expected) return append_all(m, expected, in, 0);
  const int count = in.byte() % 4;
  for (int i = 0; i < count; ++i)
    if (int r = append(m, pick(shapes, in), in, 0); r < 0) return r;
  return 0;
}

// ---- the peer that speaks for the bus -----------------------------------------------

constexpr const char* driver = "org.freedesktop.DBus";
// The unique name the peer gives the program on Hello and addresses its method calls to;
// service_owner sends every signal and service reply.
constexpr const char* client_name = ":1.1";
constexpr const char* service_owner = ":1.5";

// Plays the bus server on the accepted socket: its filter answers driver calls itself and replies
// to every other method call with input-made bodies. It shares the run's Input, so replies consume
// bytes in the order messages arrive.
class Peer {
 public:
  Peer(int fd, Input& in) : in_(in) {
    sd_bus_new(&bus_);
    sd_bus_set_fd(bus_, fd, fd);
    sd_id128_t id{};
    id.bytes[0] = 1;
    sd_bus_set_server(bus_, 1, id);
    sd_bus_add_filter(bus_, nullptr, &Peer::on_message, this);
    // Kept so the run can check it before pumping.
    started_ = sd_bus_start(bus_) >= 0;
  }
  // Flushes what is queued before closing, so replies already sent still go out.
  ~Peer() { sd_bus_flush_close_unref(bus_); }

  bool started() const { return started_; }
  sd_bus* raw() const { return bus_; }
  // The telephony service's owner, once the program asked for it.
  bool service_known = false;
  // Compared at the end of an MPRIS run: each call sent must be matched by one reply.
  std::size_t calls_sent = 0;
  std::size_t replies = 0;
  // What the service's replies are made for, by the member called.
  std::map<std::string, const char*> reply_shapes;

  // Each signal carries service_owner as sender, the owner GetNameOwner reports; a body that fails
  // to build is not sent.
  void signal(const std::string& path, const char* interface, const char* member, const char* expected) {
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_signal(bus_, &m, path.c_str(), interface, member) < 0) return;
    sd_bus_message_set_sender(m, service_owner);
    if (append_body(m, in_, expected) >= 0) sd_bus_send(bus_, m, nullptr);
    sd_bus_message_unref(m);
  }

  void call(const std::string& path, const char* interface, const char* member, const char* expected) {
    sd_bus_message* m = nullptr;
    // Calls go to the program's unique name from a made-up caller; only calls queued with the
    // reply callback registered count, and a timeout of 0 means sd-bus's default.
    if (sd_bus_message_new_method_call(bus_, &m, client_name, path.c_str(), interface, member) < 0) return;
    sd_bus_message_set_sender(m, ":1.9");
    if (append_body(m, in_, expected) >= 0 && sd_bus_call_async(bus_, nullptr, m, &Peer::on_reply, this, 0) >= 0)
      ++calls_sent;
    sd_bus_message_unref(m);
  }

 private:
  static int on_reply(sd_bus_message*, void* userdata, sd_bus_error*) {
    // Runs for any reply the call gets, error replies included, so each call counts once.
    ++static_cast<Peer*>(userdata)->replies;
    return 1;
  }

  static int on_message(sd_bus_message* m, void* userdata, sd_bus_error*) {
    Peer& self = *static_cast<Peer*>(userdata);
    // Signals and replies are left to sd-bus's own processing.
    if (!sd_bus_message_is_method_call(m, nullptr, nullptr)) return 0;
    const char* destination = sd_bus_message_get_destination(m);
    const std::string member = sd_bus_message_get_member(m) ? sd_bus_message_get_member(m) : "";
    sd_bus_message* reply = nullptr;
    if (destination && std::strcmp(destination, driver) == 0) {
      // When the byte is a multiple of 8 the service has no owner, so the path where it is absent
      // at start is taken too.
      if (member == "GetNameOwner" && !(self.in_.byte() % 8 == 0)) {
        self.service_known = true;
        sd_bus_reply_method_return(m, "s", service_owner);
      } else if (member == "GetNameOwner") {
        sd_bus_reply_method_errorf(m, "org.freedesktop.DBus.Error.NameHasNoOwner", "no owner");
      } else if (member == "Hello") {
        sd_bus_reply_method_return(m, "s", client_name);
      } else if (member == "RequestName") {
        sd_bus_reply_method_return(m, "u", 1u);
      } else {
        // Any other driver call, AddMatch among them, gets an empty success reply.
        sd_bus_reply_method_return(m, "");
      }
      return 1;
    }
    // A call to the telephony service: a reply made of the input.
    if (sd_bus_message_new_method_return(m, &reply) < 0) return 1;
    sd_bus_message_set_sender(reply, service_owner);
    const auto shape = self.reply_shapes.find(member);
    // A member without a known shape gets an arbitrary body; a body that fails to build sends no
    // reply.
    if (append_body(reply, self.in_, shape == self.reply_shapes.end() ? nullptr : shape->second) >= 0)
      sd_bus_send(self.bus_, reply, nullptr);
    sd_bus_message_unref(reply);
    return 1;
  }

  Input& in_;
  sd_bus* bus_ = nullptr;
  bool started_ = false;
};

// Processes both ends until neither has anything left to do.
void pump(platform::BusConnection& connection, Peer& peer) {
  // Stops after three rounds in a row with no work at either end, after 2000 rounds in all, or
  // once the program's connection is gone; the poll has a zero timeout and never waits.
  for (int quiet = 0, round = 0; quiet < 3 && round < 2000 && connection.raw(); ++round) {
    const int a = sd_bus_process(peer.raw(), nullptr);
    // An error at the peer's end ends pumping.
    if (a < 0) return;
    bool busy = a > 0;
    if (connection.raw()) {
      const int b = sd_bus_process(connection.raw(), nullptr);
      if (b < 0) {
        connection.process();  // closes it as lost, as the program would
        return;
      }
      busy = busy || b > 0;
    }
    if (busy) {
      quiet = 0;
    } else {
      ++quiet;
      pollfd fds[2] = {{sd_bus_get_fd(peer.raw()), POLLIN, 0}, {sd_bus_get_fd(connection.raw()), POLLIN, 0}};
      ::poll(fds, 2, 0);
    }
  }
}

// ---- the program's side -----------------------------------------------------------

class Sink final : public platform::CallSink {
 public:
  // Counts open calls in active and checks each report's texts against the table's bound.
  void on_call_connected(const platform::CallInfo& call) override {
    note(call);
    ++active;
    check(active <= platform::CallTable::max_calls, "no more calls than followed");
  }
  void on_call_disconnected(const platform::CallInfo& call) override {
    note(call);
    // Checked before decrementing, so a disconnect with no call open fails the run instead of
    // wrapping the unsigned count.
    check(active > 0, "a disconnected call was connected");
    --active;
  }
  std::size_t active = 0;

 private:
  static void note(const platform::CallInfo& call) {
    check(call.name.size() <= platform::CallTable::max_text_bytes && call.number.size() <= platform::CallTable::max_text_bytes,
          "texts within their bound");
  }
};

// Starts from an input-chosen state and checks each request the MPRIS service passes on against
// it.
class Player final : public platform::MprisPlayer {
 public:
  explicit Player(Input& in) {
    // One byte modulo 3 selects one of the first three Status values.
    state_.status = static_cast<platform::MprisState::Status>(in.byte() % 3);
    if (in.byte() % 4) state_.track_id = pick(paths, in);
    // Half the time a 32-bit length, otherwise any non-negative 64-bit one: masking with INT64_MAX
    // clears the sign bit.
    state_.length_us = in.byte() % 2 ? in.number<std::uint32_t>() : in.number<std::int64_t>() & INT64_MAX;
    // The start lies below the length, and a zero length gives 0 without a division: length 1000
    // and a drawn 2500 give 500.
    position_ = state_.length_us ? in.number<std::uint64_t>() % static_cast<std::uint64_t>(state_.length_us) : 0;
    // Each of the six low bits grants one capability: 0x11 allows only play and seek.
    const std::uint8_t flags = in.byte();
    state_.can_play = flags & 1;
    state_.can_pause = flags & 2;
    state_.can_go_next = flags & 4;
    state_.can_go_previous = flags & 8;
    state_.can_seek = flags & 16;
    state_.can_control = flags & 32;
    state_.title = "title";
    state_.url = "file:///tmp/a.mp3";
  }
  platform::MprisState mpris_state() override { return state_; }
  std::int64_t mpris_position_us() override { return position_; }
  void mpris_raise() override {}
  void mpris_quit() override {}
  void mpris_play() override { state_.status = platform::MprisState::Status::playing; }
  void mpris_pause() override { state_.status = platform::MprisState::Status::paused; }
  void mpris_play_pause() override {}
  void mpris_stop() override { state_.status = platform::MprisState::Status::stopped; }
  void mpris_next() override {}
  void mpris_previous() override {}
  void mpris_set_position(std::int64_t position_us) override {
    // The bound is inclusive: a position equal to the length passes.
    check(position_us >= 0 && position_us <= state_.length_us, "a position within the track");
    position_ = position_us;
  }
  // The bridge's own reading of the URI: only absolute paths are opened.
  bool mpris_open_uri(const std::string& uri, std::string* error) override {
    // A URI that path_from_file_uri rejects is refused with an error text; one it accepts must
    // give an absolute path without NUL.
    const std::optional<std::u16string> path = player::path_from_file_uri(uri);
    if (!path) {
      *error = "not a local file URI: " + uri;
      return false;
    }
    check(!path->empty() && path->front() == u'/', "an absolute path");
    check(path->find(u'\0') == std::u16string::npos, "no NUL in a path");
    return true;
  }
  void mpris_set_volume(double volume) override {
    // Checked before storing, so an out-of-range volume fails at the request that carried it.
    check(volume >= 0.0 && volume <= 1.0, "a volume within 0..1");
    state_.volume = volume;
  }

 private:
  platform::MprisState state_;
  std::int64_t position_ = 0;
};

// Bound once by LLVMFuzzerInitialize; each run accepts one new connection from it.
int listening_socket = -1;

// Describes both the signals the peer sends and the methods it calls; an empty expected body means
// a call with no arguments.
struct Signal {
  const char* interface;
  const char* member;
  const char* expected;  // the body the handler reads
};
// The oFono run's signals; one input byte modulo the table's length chooses among them.
const Signal ofono_signals[] = {
    {"org.ofono.Manager", "ModemAdded", "oa{sv}"},       {"org.ofono.Manager", "ModemRemoved", "o"},
    {"org.ofono.Modem", "PropertyChanged", "sv"},        {"org.ofono.VoiceCallManager", "CallAdded", "oa{sv}"},
    {"org.ofono.VoiceCallManager", "CallRemoved", "o"},  {"org.ofono.VoiceCall", "PropertyChanged", "sv"},
};
// The ModemManager run's signals, ObjectManager and Properties ones as well as Voice and Call
// ones.
const Signal modemmanager_signals[] = {
    {"org.freedesktop.DBus.ObjectManager", "InterfacesAdded", "oa{sa{sv}}"},
    {"org.freedesktop.DBus.ObjectManager", "InterfacesRemoved", "oas"},
    {"org.freedesktop.ModemManager1.Modem.Voice", "CallAdded", "o"},
    {"org.freedesktop.ModemManager1.Modem.Voice", "CallDeleted", "o"},
    {"org.freedesktop.ModemManager1.Call", "StateChanged", "iiu"},
    {"org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as"},
};
// Includes Frobnicate, a member the interface does not define, so an unknown method is called too.
const Signal mpris_methods[] = {
    {"org.mpris.MediaPlayer2.Player", "Seek", "x"},
    {"org.mpris.MediaPlayer2.Player", "SetPosition", "ox"},
    {"org.mpris.MediaPlayer2.Player", "OpenUri", "s"},
    {"org.mpris.MediaPlayer2.Player", "PlayPause", ""},
    {"org.mpris.MediaPlayer2.Player", "Next", ""},
    {"org.mpris.MediaPlayer2.Player", "Stop", ""},
    {"org.mpris.MediaPlayer2", "Raise", ""},
    {"org.freedesktop.DBus.Properties", "Set", "ssv"},
    {"org.freedesktop.DBus.Properties", "Get", "ss"},
    {"org.freedesktop.DBus.Properties", "GetAll", "s"},
    {"org.freedesktop.DBus.Introspectable", "Introspect", ""},
    {"org.mpris.MediaPlayer2.Player", "Frobnicate", "s"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Runs once per process: binds a socket in the scratch directory and points both bus address
  // variables at it, so whichever bus BusConnection opens reaches this target.
  const std::string path = (scratch().path() / "bus").string();
  listening_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (listening_socket < 0 || ::bind(listening_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_socket, 4) != 0) {
    std::fprintf(stderr, "cannot listen on %s\n", path.c_str());
    // Without the socket no run could connect, so the process stops at once.
    std::abort();
  }
  const std::string bus_address = "unix:path=" + path;
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_address.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Larger inputs are skipped, keeping each run short.
  if (size > 4096) return 0;
  Input in(data, size);
  // The first byte chooses the run: 0 oFono and 1 ModemManager on the system bus, 2 MPRIS on the
  // session bus.
  const int which = in.byte() % 3;  // oFono, ModemManager, MPRIS

  platform::EventLoopHeadless loop;
  std::unique_ptr<platform::BusConnection> connection =
      platform::BusConnection::open(which == 2 ? platform::BusKind::session : platform::BusKind::system, loop);
  check(connection != nullptr, "the connection opens");
  pollfd ready{listening_socket, POLLIN, 0};
  // The program's connection must be pending on the listening socket within one second.
  check(::poll(&ready, 1, 1000) == 1, "the connection arrives");
  // Nonblocking, so the peer's processing never waits on the socket.
  const int fd = ::accept4(listening_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  check(fd >= 0, "the connection is accepted");
  Peer peer(fd, in);
  check(peer.started(), "the peer starts");
  // Lets both ends finish their opening exchange before any source or service starts.
  pump(*connection, peer);

  if (which < 2) {
    Sink sink;
    std::unique_ptr<platform::BusCallSource> source;
    const Signal* signals;
    std::size_t signal_count;
    if (which == 0) {
      source = std::make_unique<platform::CallSourceOfono>(*connection);
      // Set before start, so replies to the source's first queries already have the shapes it
      // reads.
      peer.reply_shapes = {{"GetModems", "a(oa{sv})"}, {"GetCalls", "a(oa{sv})"}};
      signals = ofono_signals;
      signal_count = std::size(ofono_signals);
    } else {
      source = std::make_unique<platform::CallSourceModemManager>(*connection);
      peer.reply_shapes = {{"GetManagedObjects", "a{oa{sa{sv}}}"}, {"GetAll", "a{sv}"}};
      signals = modemmanager_signals;
      signal_count = std::size(modemmanager_signals);
    }
    // start may send queries at once; the next pump delivers them and the peer's replies.
    source->start(sink);
    pump(*connection, peer);
    while (!in.empty() && connection->raw()) {
      const std::uint8_t choice = in.byte();
      // Low four bits all set announce NameOwnerChanged, and bit 4 picks the direction: for 31 the
      // old owner is service_owner and the new one empty, the service leaving; for 15 it is the
      // other way round.
      if (choice % 16 == 15) {
        // The service goes away or comes back.
        sd_bus_message* m = nullptr;
        if (sd_bus_message_new_signal(peer.raw(), &m, "/org/freedesktop/DBus", driver, "NameOwnerChanged") >= 0) {
          sd_bus_message_set_sender(m, driver);
          const char* name = which == 0 ? "org.ofono" : "org.freedesktop.ModemManager1";
          sd_bus_message_append(m, "sss", name, choice & 16 ? service_owner : "", choice & 16 ? "" : service_owner);
          sd_bus_send(peer.raw(), m, nullptr);
          sd_bus_message_unref(m);
        }
      } else {
        // Any other choice picks a signal by modulo and sends it from a path made of the input.
        const Signal& s = signals[choice % signal_count];
        peer.signal(object_path(in), s.interface, s.member, s.expected);
      }
      pump(*connection, peer);
    }
    // After stop, the calls still counted as connected must stay within the table's bound.
    source->stop();
    check(sink.active <= platform::CallTable::max_calls, "calls within the bound");
  } else {
    Player player(in);
    std::unique_ptr<platform::MprisService> service =
        platform::MprisService::start(*connection, player, "tunewell", "Tunewell", "tunewell");
    check(service != nullptr, "the service starts");
    pump(*connection, peer);
    while (!in.empty() && connection->raw()) {
      // Seven times in eight the call goes to the MPRIS object path, otherwise to a path the input
      // makes.
      const Signal& method = pick(mpris_methods, in);
      peer.call(in.byte() % 8 ? "/org/mpris/MediaPlayer2" : object_path(in), method.interface, method.member,
                method.expected);
      pump(*connection, peer);
    }
    // A last pump delivers replies to calls still in flight before they are counted.
    pump(*connection, peer);
    // Only a connection still open is held to the count, since a lost one can drop replies.
    if (connection->raw()) check(peer.replies == peer.calls_sent, "every call gets one reply");
  }
  return 0;
}
