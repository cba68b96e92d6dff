#include "foundation/application.h"

#include <atomic>

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/system/system.h"

namespace os {
namespace {

// Read by any thread (a completion notified from a worker), written by the GUI thread.
std::atomic<Application*> the_instance{nullptr};

constexpr std::size_t max_class_name = 38;

void log_step(int step) {
  liba::log() << platform::sys::tick_count_ms() << u" Application::~Application " << step << u"\n";
}

}  // namespace

Application::Application(void* module_handle, std::u16string_view name, std::unique_ptr<platform::EventLoop> loop)
    : module_handle_(module_handle), class_name_(u"SkinnerClass_" + std::u16string(name)) {
  if (class_name_.size() > max_class_name)
    liba::fatal_error(u"Application::Application", u"Application name is too long. Sorry.");
  if (the_instance.load()) liba::fatal_error(u"Application::Application", u"instance != 0");
  the_instance.store(this);
  loop_ = loop ? std::move(loop) : platform::make_event_loop_monotonic();
  target_ = loop_->add_target(this);
  scheduler_ = std::make_unique<liba::CActiveScheduler>(*loop_);
  live_scheduler_.store(scheduler_.get());
}

Application::~Application() {
  log_step(1);
  live_scheduler_.store(nullptr);  // a late notify is reported as fatal, not a crash
  scheduler_.reset();
  log_step(2);
  release_instance_lock();
  channel_.stop();
  log_step(3);
  loop_->remove_target(target_);
  loop_.reset();
  log_step(4);
  the_instance.store(nullptr);
}

Application* Application::instance() { return the_instance.load(); }

bool Application::find_previous_instance(std::u16string_view command_line) {
  const std::string name = liba::utf16_to_utf8(class_name_);
  if (!lock_.acquire(name)) return false;  // no private runtime folder: we are the only copy
  command_line_ = command_line;
  using Delivery = platform::InstanceChannel::Delivery;
  const Delivery delivery = platform::InstanceChannel::send(name, liba::utf16le_bytes(command_line_));
  // A copy that took the connection but gave no receipt is alive (busy, or ending): its
  // socket must not be replaced, and this start ends like any second copy.
  if (delivery == Delivery::no_receipt)
    liba::log() << platform::sys::tick_count_ms() << u" Application: a running copy did not answer\n";
  previous_found_ = delivery != Delivery::nobody_listens;
  if (!previous_found_) {
    // We are the first copy: later copies hand their command lines to us. They connect
    // only after we release the lock, so none is lost while we start.
    channel_.listen(name, [this](std::string bytes) {
      {
        std::lock_guard lock(received_mutex_);
        received_.push_back(liba::from_utf16le_bytes(bytes));
      }
      loop_->post(platform::Message{target_, platform::msg::copy_data, 0, 0});
    });
  }
  return previous_found_;
}

void Application::release_instance_lock() { lock_.release(); }

void Application::stop_listening() { channel_.stop(); }

void Application::set_command_line_receiver(CommandLineReceiver receiver) {
  receiver_ = std::move(receiver);
  deliver_received();
}

void Application::handle_message(const platform::Message& message) {
  if (message.id == platform::msg::copy_data) deliver_received();
}

void Application::deliver_received() {
  if (!receiver_) return;
  std::vector<std::u16string> lines;
  {
    std::lock_guard lock(received_mutex_);
    lines.swap(received_);
  }
  for (const std::u16string& line : lines) receiver_(line);
}

}  // namespace os
