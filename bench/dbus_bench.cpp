// Figures of the D-Bus links, on private buses (a system-like and a session dbus-daemon of
// their own), with the program's loop (make_event_loop_monotonic):
//  (a) idle: both buses connected, the calls' source watching a phone service (a small
//      oFono stand-in on its own connection) and nothing happening; how often the loop
//      wakes from its wait in that time, less the one timer that ends it. Goal: 0.
//  (b) latency: a call's state becomes "active" on the bus (the service emits it) until
//      the call monitor's listener runs on the GUI thread (where the main form pauses);
//      median and worst of many calls.
//  (c) a burst of 10,000 signals on the system bus: unrelated ones (another connection's
//      interface), the phone service's own about other interfaces, and its call signals
//      about objects that are no calls. For each: the GUI thread's wake-ups and CPU time
//      until a call made after the burst is heard.
//
// Usage: bench_dbus_bench [--idle-seconds N] [--calls N] [--burst N]
#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/application.h"
#include "platform/call_source/ofono/call_source_ofono.h"
#include "platform/dbus/bus_connection.h"
#include "platform/event_loop/event_loop.h"
#include "player/call_monitor.h"
#include "tests/support/private_bus.h"
#include "tests/support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The smallest oFono a call source believes: one modem with a VoiceCallManager and no
// calls to begin with; calls are announced by hand.
class FakeOfono {
 public:
  explicit FakeOfono(platform::BusConnection& bus) : bus_(bus) {
    sd_bus_add_object_vtable(bus.raw(), &root_slot_, "/", "org.ofono.Manager", manager_vtable, this);
    sd_bus_add_object_vtable(bus.raw(), &modem_slot_, "/m", "org.ofono.VoiceCallManager", calls_vtable, this);
    sd_bus_request_name_async(bus.raw(), nullptr, "org.ofono", 0, nullptr, nullptr);
  }
  ~FakeOfono() {
    sd_bus_slot_unref(root_slot_);
    sd_bus_slot_unref(modem_slot_);
  }
  bool named() {
    const char* unique = nullptr;
    return sd_bus_get_unique_name(bus_.raw(), &unique) >= 0 &&
           sd_bus_get_name_creds(bus_.raw(), "org.ofono", 0, nullptr) >= 0;
  }
  void call_added(const std::string& path) {
    sd_bus_message* m = nullptr;
    sd_bus_message_new_signal(bus_.raw(), &m, "/m", "org.ofono.VoiceCallManager", "CallAdded");
    sd_bus_message_append(m, "o", path.c_str());
    sd_bus_message_append(m, "a{sv}", 2, "State", "s", "incoming", "LineIdentification", "s", "+100");
    sd_bus_send(bus_.raw(), m, nullptr);
    sd_bus_message_unref(m);
  }
  void state(const std::string& path, const char* state) {
    sd_bus_emit_signal(bus_.raw(), path.c_str(), "org.ofono.VoiceCall", "PropertyChanged", "sv", "State", "s", state);
  }
  void removed(const std::string& path) {
    sd_bus_emit_signal(bus_.raw(), "/m", "org.ofono.VoiceCallManager", "CallRemoved", "o", path.c_str());
  }
  void flush() { sd_bus_flush(bus_.raw()); }
  sd_bus* raw() { return bus_.raw(); }

 private:
  static int get_modems(sd_bus_message* m, void*, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    sd_bus_message_open_container(reply, 'a', "(oa{sv})");
    sd_bus_message_open_container(reply, 'r', "oa{sv}");
    sd_bus_message_append(reply, "o", "/m");
    sd_bus_message_append(reply, "a{sv}", 1, "Interfaces", "as", 1, "org.ofono.VoiceCallManager");
    sd_bus_message_close_container(reply);
    sd_bus_message_close_container(reply);
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }
  static int get_calls(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a(oa{sv})", 0);
  }
  static constexpr sd_bus_vtable manager_vtable[] = {
      SD_BUS_VTABLE_START(0), SD_BUS_METHOD("GetModems", "", "a(oa{sv})", get_modems, 0), SD_BUS_VTABLE_END};
  static constexpr sd_bus_vtable calls_vtable[] = {
      SD_BUS_VTABLE_START(0), SD_BUS_METHOD("GetCalls", "", "a(oa{sv})", get_calls, 0), SD_BUS_VTABLE_END};

  platform::BusConnection& bus_;
  sd_bus_slot* root_slot_ = nullptr;
  sd_bus_slot* modem_slot_ = nullptr;
};

struct Listener final : player::CallMonitor::Listener {
  void on_call_start(std::u16string_view, std::u16string_view, std::int32_t) override {
    ++starts;
    started_at = Clock::now();
  }
  void on_call_stop(std::u16string_view, std::u16string_view, std::int32_t) override { ++stops; }
  int starts = 0;
  int stops = 0;
  Clock::time_point started_at;
};

// Runs the loop until `done` or 10 s; a 1 ms pump would spoil the wake-up counts, so the
// loop waits in its own wait and a posted message ends each turn.
class Runner : public platform::MessageHandler {
 public:
  explicit Runner(platform::EventLoop& loop) : loop_(loop), target_(loop.add_target(this)) {}
  ~Runner() override { loop_.remove_target(target_); }
  template <class Done>
  bool run_until(Done done, int max_ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(max_ms);
    loop_.set_timer(target_, 1, static_cast<std::uint32_t>(max_ms));
    platform::Message m;
    while (!done() && Clock::now() < end && loop_.get(m)) loop_.dispatch(m);
    loop_.kill_timer(target_, 1);
    return done();
  }
  void run_quietly(int ms) {
    loop_.set_timer(target_, 2, static_cast<std::uint32_t>(ms));
    platform::Message m;
    while (loop_.get(m)) {
      loop_.dispatch(m);
      if (m.target == target_ && m.id == platform::msg::timer && m.wparam == 2) break;
    }
    loop_.kill_timer(target_, 2);
  }
  void handle_message(const platform::Message&) override {}

 private:
  platform::EventLoop& loop_;
  platform::TargetId target_;
};

int option(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int idle_seconds = option(argc, argv, "--idle-seconds", 10);
  const int call_count = option(argc, argv, "--calls", 200);
  const int burst = option(argc, argv, "--burst", 10000);

  test::TempDir config;
  test::ScopedEnv config_env("XDG_CONFIG_HOME", config.path());
  test::ScopedEnv log_env("TUNEWELL_LOG", std::nullopt);
  test::PrivateBus system(test::PrivateBus::Kind::system);
  test::PrivateBus session(test::PrivateBus::Kind::session);
  if (!system.running() || !session.running()) {
    std::printf("dbus_bench: dbus-daemon did not start; skipped\n");
    return 0;
  }
  os::Application app(nullptr, u"TunewellDbusBench", platform::make_event_loop_monotonic());
  platform::EventLoop& loop = app.loop();
  Runner runner(loop);
  auto service_bus = platform::BusConnection::open(platform::BusKind::system, loop);
  auto system_bus = platform::BusConnection::open(platform::BusKind::system, loop);
  auto session_bus = platform::BusConnection::open(platform::BusKind::session, loop);
  if (!service_bus || !system_bus || !session_bus) {
    std::printf("dbus_bench: no connection to the private buses\n");
    return 1;
  }
  FakeOfono ofono(*service_bus);
  if (!runner.run_until([&] { return ofono.named(); })) {
    std::printf("dbus_bench: the oFono stand-in did not get its name\n");
    return 1;
  }
  Listener listener;
  auto monitor = std::make_unique<player::CallMonitor>(
      listener, std::make_unique<platform::CallSourceOfono>(*system_bus));
  int call_number = 0;
  // One call: added, active (timed), ended and removed; true when it was heard.
  auto one_call = [&](double* latency_ms, int max_ms = 10000) {
    const std::string path = "/m/call" + std::to_string(++call_number);
    const int starts = listener.starts, stops = listener.stops;
    ofono.call_added(path);
    ofono.flush();
    const auto at = Clock::now();
    ofono.state(path, "active");
    ofono.flush();
    if (!runner.run_until([&] { return listener.starts > starts; }, max_ms)) return false;
    if (latency_ms) *latency_ms = std::chrono::duration<double, std::milli>(listener.started_at - at).count();
    ofono.state(path, "disconnected");
    ofono.removed(path);
    ofono.flush();
    return runner.run_until([&] { return listener.stops > stops; });
  };
  // The source has subscribed and read the service once a call is heard.
  bool heard = false;
  for (int i = 0; i < 50 && !heard; ++i) heard = one_call(nullptr, 200);
  if (!heard) {
    std::printf("dbus_bench: the first call was not heard\n");
    return 1;
  }

  // (a) idle
  runner.run_quietly(100);
  const std::uint64_t before = loop.watch_wakeups();
  runner.run_quietly(idle_seconds * 1000);
  const std::uint64_t idle_wakeups = loop.watch_wakeups() - before - 1;  // less the ending timer's
  std::printf("idle: %llu wake-ups in %d s with both buses and a watched phone service (goal 0)\n",
              static_cast<unsigned long long>(idle_wakeups), idle_seconds);

  // (b) latency
  std::vector<double> latencies;
  for (int i = 0; i < call_count; ++i) {
    double ms = 0;
    if (!one_call(&ms)) {
      std::printf("dbus_bench: call %d was not heard\n", i);
      return 1;
    }
    latencies.push_back(ms);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("call active on the bus -> listener on the GUI thread: median %.3f ms, 99th %.3f ms, worst %.3f ms "
              "(%d calls)\n",
              latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], latencies.back(), call_count);

  // (c) bursts
  sd_bus* noise = nullptr;
  if (sd_bus_open_system(&noise) < 0) return 1;
  struct Burst {
    const char* name;
    std::function<void(int)> emit;
    sd_bus* from;
  };
  const Burst bursts[] = {
      {"unrelated (another connection's interface)",
       [&](int i) { sd_bus_emit_signal(noise, "/noise", "org.example.Noise", "Tick", "i", i); }, noise},
      {"the phone service's own, other interfaces",
       [&](int i) {
         sd_bus_emit_signal(ofono.raw(), "/m", "org.ofono.NetworkRegistration", "PropertyChanged", "sv", "Strength",
                            "y", static_cast<std::uint8_t>(i));
       },
       ofono.raw()},
      {"the phone service's call signals about no call",
       [&](int) { ofono.state("/m/nocall", "active"); }, ofono.raw()},
  };
  for (const Burst& b : bursts) {
    const std::uint64_t wakeups = loop.watch_wakeups();
    const double cpu = thread_cpu_ms();
    const auto start = Clock::now();
    // Emitted (and handed to the daemon) first; the loop then serves what it was sent.
    double emit_cpu = 0;
    {
      const double t0 = thread_cpu_ms();
      for (int i = 0; i < burst; ++i) b.emit(i);
      sd_bus_flush(b.from);
      emit_cpu = thread_cpu_ms() - t0;
    }
    if (!one_call(nullptr)) {
      std::printf("dbus_bench: the call after the burst was not heard\n");
      return 1;
    }
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("burst of %d, %s: GUI thread %.1f ms CPU serving it (the emitting itself %.1f ms apart), "
                "%llu wake-ups, %.1f ms until a later call was heard\n",
                burst, b.name, thread_cpu_ms() - cpu - emit_cpu, emit_cpu,
                static_cast<unsigned long long>(loop.watch_wakeups() - wakeups), wall);
  }
  sd_bus_flush_close_unref(noise);
  monitor.reset();
  return 0;
}
