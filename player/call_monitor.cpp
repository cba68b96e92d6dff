/*
 * Carries the call source's events, which may arrive on another thread, to the listener on the
 * user-interface thread. store copies the call under the mutex and completes the active object
 * once, and RunL takes the stored event and re-arms before calling the listener. Construction arms
 * the object before starting the source, and destruction cancels before the source is released.
 */
#include "player/call_monitor.h"

#include <utility>

#include "foundation/log.h"
#include "foundation/text.h"

namespace player {

namespace {

// The text of a telephony field, cut to max_text units without splitting a pair.
std::u16string field_text(const std::string& utf8) {
  std::u16string text = liba::utf8_to_utf16(utf8);
  if (text.size() > CallMonitorImpl::max_text) {
    std::size_t keep = CallMonitorImpl::max_text;
    // When the last kept unit is a high surrogate, its pair would be cut in half, so it goes too,
    // leaving 254 units.
    if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
  }
  return text;
}

std::unique_ptr<platform::CallSource> source_or_default(std::unique_ptr<platform::CallSource> source) {
  if (source) return source;
  std::string warning;
  // Without a source handed in, one is made from the environment; any warning it gives is only
  // logged.
  source = platform::make_call_source_from_env(nullptr, &warning);
  if (!warning.empty()) liba::log() << u"CallMonitor: " << warning << u"\n";
  return source;
}

}  // namespace

CallMonitor::CallMonitor(Listener& listener, std::unique_ptr<platform::CallSource> source)
    : listener_(listener), impl_(std::make_unique<CallMonitorImpl>(*this, source_or_default(std::move(source)))) {}

CallMonitor::~CallMonitor() = default;

CallMonitorImpl::CallMonitorImpl(CallMonitor& owner, std::unique_ptr<platform::CallSource> source)
    : owner_(owner), source_(std::move(source)) {
  liba::log() << u"CallMonitorImpl::CallMonitorImpl()\n";
  // Active before the source starts: its first event may come at once, from its thread.
  set_active();
  source_->start(*this);
}

CallMonitorImpl::~CallMonitorImpl() {
  liba::log() << u"CallMonitorImpl::~CallMonitorImpl() 1\n";
  cancel();
  liba::log() << u"CallMonitorImpl::~CallMonitorImpl() 2\n";
  source_.reset();
}

void CallMonitorImpl::PCallStart(const platform::CallInfo& call) {
  liba::log() << u"CallMonitorImpl::PCallStart()\n";
  store(Event::connected, call);
}

void CallMonitorImpl::PCallStop(const platform::CallInfo& call) {
  liba::log() << u"CallMonitorImpl::PCallStop()\n";
  store(Event::disconnected, call);
}

void CallMonitorImpl::store(Event event, const platform::CallInfo& call) {
  // Converted before locking, so the mutex is held only for the assignments.
  std::u16string name = field_text(call.name);
  std::u16string number = field_text(call.number);
  std::lock_guard<std::mutex> hold(mutex_);
  name_ = std::move(name);
  number_ = std::move(number);
  direction_ = static_cast<std::int32_t>(call.direction);
  event_ = event;
  // A completion is already pending: the newer event replaces the stored one, and RunL reports
  // only that.
  if (notified_) return;
  notified_ = true;
  notify();
}

void CallMonitorImpl::RunL() {
  liba::log() << u"CallMonitorImpl::RunL()\n";
  Event event;
  std::u16string name, number;
  std::int32_t direction;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Resetting to none means a later RunL without a new event reports nothing.
    event = std::exchange(event_, Event::none);
    name = std::move(name_);
    number = std::move(number_);
    direction = direction_;
    notified_ = false;
    // Re-armed inside the lock, so a store that follows finds the object active before it
    // notifies.
    set_active();
  }
  if (event == Event::connected) owner_.listener().on_call_start(name, number, direction);
  if (event == Event::disconnected) owner_.listener().on_call_stop(name, number, direction);
}

void CallMonitorImpl::DoCancel() {
  liba::log() << u"CallMonitorImpl::DoCancel()\n";
  // No report is in progress or comes once stop has returned.
  source_->stop();
  std::lock_guard<std::mutex> hold(mutex_);
  event_ = Event::none;
  if (notified_) return;  // the completion is already on its way
  notified_ = true;
  notify();
}

}  // namespace player
