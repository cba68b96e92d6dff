/*
 * Ties a bus service's owner to the call table: the name watch reports each owner change, which
 * drops the old subscriptions and calls before on_service reads the new owner.
 */
#include "platform/call_source/bus_call_source.h"

namespace platform {

BusCallSource::BusCallSource(BusConnection& bus, std::string service)
    : bus_(bus), service_(std::move(service)), subscriptions_(bus) {}

void BusCallSource::start(CallSink& sink) {
  calls_.set_sink(&sink);
  // Only the first start creates the watch; a later start only replaces the sink.
  if (!name_watch_)
    name_watch_ = std::make_unique<BusNameWatch>(bus_, service_, [this](const std::string& owner) { on_owner(owner); });
}

void BusCallSource::stop() {
  // The watch goes first, so no owner change arrives while the subscriptions and calls are being
  // dropped.
  name_watch_.reset();
  subscriptions_.clear();
  calls_.set_sink(nullptr);
  calls_.forget();
  owner_.clear();
}

void BusCallSource::on_owner(const std::string& owner) {
  // Whatever the old owner said no longer holds: its calls have ended.
  subscriptions_.clear();
  calls_.remove_all();
  owner_ = owner;
  if (!owner_.empty()) on_service();
}

}  // namespace platform
