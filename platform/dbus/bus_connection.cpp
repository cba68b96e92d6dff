#include "platform/dbus/bus_connection.h"

#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
std::uint64_t monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}
const char* bus_name(BusKind kind) { return kind == BusKind::system ? "system bus" : "session bus"; }
}  // namespace

std::unique_ptr<BusConnection> BusConnection::open(BusKind kind, EventLoop& loop, std::string* error) {
  sd_bus* bus = nullptr;
  const int r = kind == BusKind::system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
  if (r < 0) {
    if (error) *error = std::string(bus_name(kind)) + ": " + std::strerror(-r);
    return nullptr;
  }
  // Let the connection finish its handshake inside the loop: opening must not block
  // the GUI thread, and a failed handshake shows up as a lost bus.
  std::unique_ptr<BusConnection> connection(new BusConnection(kind, loop, bus));
  loop.add_watch(connection.get());
  return connection;
}

BusConnection::~BusConnection() {
  loop_.remove_watch(this);
  if (bus_) sd_bus_flush_close_unref(bus_);
}

WatchWait BusConnection::prepare_wait() {
  WatchWait wait;
  if (!bus_) return wait;
  wait.fd = sd_bus_get_fd(bus_);
  const int events = sd_bus_get_events(bus_);
  if (wait.fd < 0 || events < 0) {
    close_lost(wait.fd < 0 ? wait.fd : events);
    return WatchWait{};
  }
  wait.events = static_cast<short>(events);
  std::uint64_t deadline = 0;
  if (sd_bus_get_timeout(bus_, &deadline) >= 0 && deadline != UINT64_MAX) {
    const std::uint64_t now = monotonic_us();
    // Rounded up, so the wait does not end a little early and wake once more.
    wait.timeout_ms = deadline <= now ? 0 : static_cast<int>(std::min<std::uint64_t>((deadline - now + 999) / 1000, 1u << 30));
  }
  return wait;
}

void BusConnection::process() {
  while (bus_) {
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) {
      close_lost(r);
      return;
    }
    if (r == 0) return;
  }
}

void BusConnection::close_lost(int error) {
  if (!bus_) return;
  sd_bus_close_unref(bus_);
  bus_ = nullptr;
  loop_.remove_watch(this);
  if (lost_) lost_(std::string(bus_name(kind_)) + " lost: " + std::strerror(error < 0 ? -error : error));
}

}  // namespace platform
