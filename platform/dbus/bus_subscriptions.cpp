/*
 * Keeps a client's signal matches and asynchronous method calls as heap-allocated entries, each
 * holding its handler and the sd-bus slot that keeps the match or pending call alive. Every slot
 * is registered with its own entry as userdata, so on_message finds the handler and, for signals,
 * the sender the entry was subscribed for. A call's entry is only marked done when its reply
 * arrives and is freed at the next call(), never from inside on_message. clear() and the
 * destructor unref every slot, which removes the matches and cancels pending calls before the
 * entries are freed.
 */
#include "platform/dbus/bus_subscriptions.h"

#include <systemd/sd-bus.h>

#include "platform/dbus/bus_connection.h"

namespace platform {

BusSubscriptions::~BusSubscriptions() { clear(); }

int BusSubscriptions::on_message(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* entry = static_cast<Entry*>(userdata);
  // sd-bus delivers a call's reply, or an error reply standing in for it, exactly once through
  // this path.
  if (entry->is_call) {
    // The reply is the last thing a call brings; its entry is purged later, never while
    // its handler runs.
    if (!sd_bus_message_is_method_error(m, nullptr)) entry->handler(m);
    entry->done = true;
    return 0;
  }
  const char* sender = sd_bus_message_get_sender(m);
  // A message without a sender, or from any sender but the one recorded, is dropped here even if
  // the bus delivered it.
  if (!sender || entry->sender != sender) return 0;
  entry->handler(m);
  return 0;
}

bool BusSubscriptions::match(const std::string& sender, const std::string& path, const std::string& interface,
                             const std::string& member, Handler handler, const std::string& arg0) {
  // An empty sender would leave the rule open to any sender, so every match must name one.
  if (!bus_.raw() || sender.empty()) return false;
  // Quotes would end the rule's values early: names on the bus never hold them.
  for (const std::string* part : {&sender, &path, &interface, &member, &arg0})
    if (part->find_first_of("',\\") != std::string::npos) return false;
  // E.g. sender ":1.42", interface "a.b", member "C" and path "/x" give
  // "type='signal',sender=':1.42',interface='a.b',member='C',path='/x'".
  std::string rule = "type='signal',sender='" + sender + "',interface='" + interface + "',member='" + member + "'";
  if (!path.empty()) rule += ",path='" + path + "'";
  if (!arg0.empty()) rule += ",arg0='" + arg0 + "'";
  // Heap-allocated so the address given to sd-bus as userdata stays put when entries_ grows.
  auto entry = std::make_unique<Entry>();
  entry->handler = std::move(handler);
  entry->sender = sender;
  // A match the bus refuses (too many rules, say) only goes unheard; without an install
  // callback sd-bus would close the whole connection.
  auto refused = [](sd_bus_message*, void*, sd_bus_error*) -> int { return 0; };
  // On failure no slot exists and the entry is freed when it goes out of scope.
  if (sd_bus_add_match_async(bus_.raw(), &entry->slot, rule.c_str(), &BusSubscriptions::on_message, refused,
                             entry.get()) < 0)
    return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool BusSubscriptions::call(const std::string& destination, const std::string& path, const std::string& interface,
                            const std::string& member, Handler handler,
                            const std::function<int(sd_bus_message*)>& append) {
  if (!bus_.raw()) return false;
  // Finished calls are dropped here, outside any handler, so entries_ does not grow with every
  // reply.
  purge_done();
  sd_bus_message* request = nullptr;
  if (sd_bus_message_new_method_call(bus_.raw(), &request, destination.c_str(), path.c_str(), interface.c_str(),
                                     member.c_str()) < 0)
    return false;
  auto entry = std::make_unique<Entry>();
  entry->handler = std::move(handler);
  entry->is_call = true;
  // Without `append` the call goes out with no arguments; a timeout of 0 makes sd-bus use its
  // default.
  int r = append ? append(request) : 0;
  if (r >= 0) r = sd_bus_call_async(bus_.raw(), &entry->slot, request, &BusSubscriptions::on_message, entry.get(), 0);
  sd_bus_message_unref(request);
  if (r < 0) return false;
  entries_.push_back(std::move(entry));
  return true;
}

void BusSubscriptions::purge_done() {
  // The slot is released before its entry is destroyed, since the slot's userdata points at that
  // entry.
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
    if (!e->done) return false;
    sd_bus_slot_unref(e->slot);
    return true;
  });
}

void BusSubscriptions::clear() {
  // Unrefs each slot first so sd-bus can no longer call on_message with an entry that is about to
  // be freed.
  for (const std::unique_ptr<Entry>& e : entries_) sd_bus_slot_unref(e->slot);
  entries_.clear();
}

}  // namespace platform
