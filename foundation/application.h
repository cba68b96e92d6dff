#pragma once
// The process-wide application instance: made first by the entry, destroyed last. It
// owns the GUI thread's event loop and the active scheduler, names the window class, and
// keeps to one running copy: a second start hands its command line to the first copy.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/active.h"
#include "platform/event_loop/event_loop.h"
#include "platform/instance_channel/instance_channel.h"

namespace os {

class Application final : platform::MessageHandler {
 public:
  // The loop defaults to the program's (make_event_loop_monotonic); tests pass a headless
  // loop.
  // Fatal when "SkinnerClass_" + name is longer than 38 characters, or when an
  // Application already exists.
  Application(void* module_handle, std::u16string_view name,
              std::unique_ptr<platform::EventLoop> loop = nullptr);
  ~Application() override;

  static Application* instance();

  // True when another copy runs: the command line has been handed to it and the caller
  // should end. Otherwise this copy holds the single-instance lock until
  // release_instance_lock, and listens for the command lines of later copies.
  // A copy that accepts the connection but gives no receipt in time counts as running.
  bool find_previous_instance(std::u16string_view command_line);
  void release_instance_lock();
  // Stops hearing later copies: call it when the main form's modal loop has ended, before
  // the settings are saved. A start from then on finds no copy and runs on its own,
  // instead of handing its command line to one that will never act on it.
  void stop_listening();

  // Receives, on the GUI thread, each command line a later copy hands over. Lines that
  // arrive before a receiver is set are kept and delivered when it is set.
  using CommandLineReceiver = std::function<void(const std::u16string&)>;
  void set_command_line_receiver(CommandLineReceiver receiver);

  liba::CActiveScheduler& scheduler() { return *scheduler_; }
  // The scheduler until the destructor begins to take it down, then null. Any thread.
  liba::CActiveScheduler* live_scheduler() const { return live_scheduler_.load(); }
  platform::EventLoop& loop() { return *loop_; }
  void* module_handle() const { return module_handle_; }
  const std::u16string& class_name() const { return class_name_; }
  const std::u16string& command_line() const { return command_line_; }

 private:
  void handle_message(const platform::Message& message) override;
  void deliver_received();

  void* module_handle_;
  std::u16string class_name_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<liba::CActiveScheduler> scheduler_;
  std::atomic<liba::CActiveScheduler*> live_scheduler_{nullptr};
  platform::TargetId target_ = 0;
  platform::InstanceLock lock_;
  platform::InstanceChannel channel_;
  bool previous_found_ = false;
  std::u16string command_line_;

  std::mutex received_mutex_;  // the listener thread adds, the GUI thread takes
  std::vector<std::u16string> received_;
  CommandLineReceiver receiver_;
};

}  // namespace os
