#pragma once
// Tells the main form when a voice call becomes connected and when it is disconnected, so
// that playback falls silent during calls. The events come from a platform call source,
// possibly on a thread of its own: CallMonitorImpl, an active object, keeps the event and
// hands it to the listener later, on the user-interface thread. When two events arrive
// before the listener has heard of the first, it hears only the later one.
//
// Threads: construct, destroy and listen on the user-interface thread (an os::Application
// must exist, for its active scheduler); the source's thread only stores the event and
// completes the active object.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/active.h"
#include "platform/call_source/call_source.h"

namespace player {

class CallMonitorImpl;

class CallMonitor {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    // `direction`: 1 incoming, 2 outgoing, 0 when the telephony service does not say.
    virtual void on_call_start(std::u16string_view name, std::u16string_view number, std::int32_t direction) = 0;
    virtual void on_call_stop(std::u16string_view name, std::u16string_view number, std::int32_t direction) = 0;
  };

  // Watches `source`; without one, the source TUNEWELL_CALLS names without a bus (which
  // watches nothing: the program hands in the source of its system bus).
  explicit CallMonitor(Listener& listener, std::unique_ptr<platform::CallSource> source = nullptr);
  // Stops the source and cancels what it reported and the listener has not heard yet.
  ~CallMonitor();
  CallMonitor(const CallMonitor&) = delete;
  CallMonitor& operator=(const CallMonitor&) = delete;

  Listener& listener() const { return listener_; }

 private:
  Listener& listener_;
  std::unique_ptr<CallMonitorImpl> impl_;
};

class CallMonitorImpl final : public liba::CActive, private platform::CallSink {
 public:
  // Name and number longer than this many UTF-16 units are cut (a pair is never split).
  static constexpr std::size_t max_text = 255;

  // Becomes active, then starts the source.
  CallMonitorImpl(CallMonitor& owner, std::unique_ptr<platform::CallSource> source);
  ~CallMonitorImpl() override;

  // The stored event to the listener; the object is active again before the listener
  // runs, so events during the listener's work are kept for the next run.
  void RunL() override;
  // Stops the source, drops the stored event and completes at once.
  void DoCancel() override;

  // Store the call and complete the object once (later events before RunL only replace
  // the stored one). Any thread.
  void PCallStart(const platform::CallInfo& call);
  void PCallStop(const platform::CallInfo& call);

 private:
  enum class Event { none, connected, disconnected };

  void on_call_connected(const platform::CallInfo& call) override { PCallStart(call); }
  void on_call_disconnected(const platform::CallInfo& call) override { PCallStop(call); }
  void store(Event event, const platform::CallInfo& call);

  CallMonitor& owner_;
  std::unique_ptr<platform::CallSource> source_;
  // Guards the fields below, written by the source's thread and read by RunL.
  std::mutex mutex_;
  std::u16string name_;
  std::u16string number_;
  std::int32_t direction_ = 0;
  Event event_ = Event::none;
  // A completion is on its way: notify only once per activation.
  bool notified_ = false;
};

}  // namespace player
