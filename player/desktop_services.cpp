/*
 * Opens the system and session buses, each left null with one log line when it fails, and builds
 * logind's idle inhibitor on the system bus. attach hands that inhibitor to the form's controller
 * and starts the media-player bridge on the session bus. detach undoes both. A bus that is lost
 * later is only logged: its features stop, and the player goes on.
 */
#include "player/desktop_services.h"

#include "foundation/log.h"
#include "foundation/text.h"

namespace player {

namespace {
// Returns null instead of throwing, so every caller tests the pointer. The on_lost handler only
// logs and keeps the connection object.
std::unique_ptr<platform::BusConnection> open_bus(platform::BusKind kind, platform::EventLoop& loop) {
  std::string error;
  auto bus = platform::BusConnection::open(kind, loop, &error);
  if (!bus) {
    liba::log() << u"D-Bus: " << liba::utf8_to_utf16(error) << u"; its features are off\n";
    return nullptr;
  }
  bus->on_lost([](const std::string& why) {
    liba::log() << u"D-Bus: " << liba::utf8_to_utf16(why) << u"; its features are off\n";
  });
  return bus;
}
}  // namespace

DesktopServices::DesktopServices(platform::EventLoop& loop)
    : system_(open_bus(platform::BusKind::system, loop)), session_(open_bus(platform::BusKind::session, loop)) {
  // The inhibitor is built even when system_ is null, and get() then passes null.
  idle_ = platform::make_idle_inhibitor_logind(system_.get(), [](const std::string& why) {
    liba::log() << u"D-Bus: " << liba::utf8_to_utf16(why) << u"\n";
  });
}

std::unique_ptr<platform::CallSource> DesktopServices::make_call_source() {
  std::string warning;
  auto source = platform::make_call_source_from_env(system_.get(), &warning);
  // A warning is logged, and the source is still returned.
  if (!warning.empty()) liba::log() << u"D-Bus: " << liba::utf8_to_utf16(warning) << u"\n";
  return source;
}

DesktopServices::~DesktopServices() {
  detach();
  // The inhibitor before the buses: it may still wait on the system bus.
  idle_.reset();
}

// The controller gets the inhibitor even without a session bus. A bridge that fails to start is
// dropped at once, so mpris_ is set only while it runs.
void DesktopServices::attach(FormMain& form) {
  form_ = &form;
  form.controller().set_idle_inhibitor(idle_.get());
  if (!session_) return;
  mpris_ = std::make_unique<MprisBridge>(form);
  std::string error;
  if (!mpris_->start(*session_, &error)) {
    liba::log() << u"D-Bus: " << liba::utf8_to_utf16(error) << u"\n";
    mpris_.reset();
  }
}

// Can run more than once: with form_ already null, only the bridge reset happens.
void DesktopServices::detach() {
  mpris_.reset();
  if (form_) form_->controller().set_idle_inhibitor(nullptr);
  form_ = nullptr;
}

}  // namespace player
