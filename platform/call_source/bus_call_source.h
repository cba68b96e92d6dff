#pragma once
// What the call sources of the system bus's telephony services share: they follow the
// service's owner, subscribe to its signals (from that owner only) and read its state
// each time an owner appears. A service that goes away ends every active call; one that
// comes back is read afresh.
//
// Threads: the GUI thread, the connection's; the sink is called on it.
#include <memory>
#include <string>

#include "platform/call_source/call_source.h"
#include "platform/call_source/call_table.h"
#include "platform/dbus/bus_name_watch.h"
#include "platform/dbus/bus_subscriptions.h"

namespace platform {

class BusConnection;

class BusCallSource : public CallSource {
 public:
  ~BusCallSource() override = default;
  void start(CallSink& sink) override;
  void stop() override;

 protected:
  BusCallSource(BusConnection& bus, std::string service);
  // The service has a new owner: subscribe to its signals and read its calls.
  virtual void on_service() = 0;

  BusSubscriptions& subscriptions() { return subscriptions_; }
  CallTable& calls() { return calls_; }
  const std::string& owner() const { return owner_; }

 private:
  void on_owner(const std::string& owner);

  BusConnection& bus_;
  std::string service_;
  std::string owner_;
  CallTable calls_;
  BusSubscriptions subscriptions_;
  std::unique_ptr<BusNameWatch> name_watch_;
};

}  // namespace platform
