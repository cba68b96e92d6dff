#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

#include "platform/dbus/bus_connection.h"
#include "platform/dbus/idle_inhibitor.h"

namespace platform {
namespace {

// logind's Inhibit hands back a descriptor; the inhibition lasts until it is closed. The
// call is asynchronous so the GUI thread never waits for logind; a release before the
// reply closes the descriptor as soon as it arrives.
class IdleInhibitorLogind final : public IdleInhibitor {
 public:
  IdleInhibitorLogind(BusConnection* bus, std::function<void(const std::string&)> on_error)
      : bus_(bus), on_error_(std::move(on_error)) {}
  ~IdleInhibitorLogind() override {
    if (call_) sd_bus_slot_unref(call_);
    close_fd();
  }

  void hold() override {
    wanted_ = true;
    if (fd_ >= 0 || call_ || !bus_ || !bus_->raw()) return;
    const int r = sd_bus_call_method_async(bus_->raw(), &call_, "org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "Inhibit", &IdleInhibitorLogind::on_reply,
                                           this, "ssss", "idle", "Tunewell", "Playing audio", "block");
    if (r < 0) {
      call_ = nullptr;
      report(std::string("idle inhibitor: ") + strerror(-r));
    }
  }

  void release() override {
    wanted_ = false;
    close_fd();
  }

  bool held() const override { return fd_ >= 0; }

 private:
  static int on_reply(sd_bus_message* reply, void* self_ptr, sd_bus_error*) {
    auto* self = static_cast<IdleInhibitorLogind*>(self_ptr);
    sd_bus_slot_unref(self->call_);
    self->call_ = nullptr;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
      self->report(std::string("idle inhibitor: ") + (error->name ? error->name : "error") + ": " +
                   (error->message ? error->message : ""));
      return 0;
    }
    int fd = -1;
    if (sd_bus_message_read(reply, "h", &fd) < 0 || fd < 0) {
      self->report("idle inhibitor: logind's reply carries no descriptor");
      return 0;
    }
    // The descriptor belongs to the message: keep a copy of our own.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return 0;
    if (self->wanted_)
      self->fd_ = own;
    else
      ::close(own);
    return 0;
  }

  void close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  void report(const std::string& text) {
    if (on_error_) on_error_(text);
  }

  BusConnection* bus_;
  std::function<void(const std::string&)> on_error_;
  sd_bus_slot* call_ = nullptr;
  int fd_ = -1;
  bool wanted_ = false;
};

}  // namespace

std::unique_ptr<IdleInhibitor> make_idle_inhibitor_logind(BusConnection* bus,
                                                          std::function<void(const std::string&)> on_error) {
  return std::make_unique<IdleInhibitorLogind>(bus, std::move(on_error));
}

}  // namespace platform
