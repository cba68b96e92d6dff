#include "foundation/application.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/system/system.h"

namespace os {
namespace {

Application* the_instance = nullptr;

constexpr std::size_t max_class_name = 38;

void log_step(int step) {
  liba::log() << platform::sys::tick_count_ms() << u" Application::~Application " << step << u"\n";
}

}  // namespace

Application::Application(void* module_handle, std::u16string_view name, std::unique_ptr<platform::EventLoop> loop)
    : module_handle_(module_handle), class_name_(u"SkinnerClass_" + std::u16string(name)) {
  if (class_name_.size() > max_class_name)
    liba::fatal_error(u"Application::Application", u"Application name is too long. Sorry.");
  if (the_instance) liba::fatal_error(u"Application::Application", u"instance != 0");
  the_instance = this;
  loop_ = loop ? std::move(loop) : platform::make_event_loop_sdl();
  target_ = loop_->add_target(this);
  scheduler_ = std::make_unique<liba::CActiveScheduler>(*loop_);
}

Application::~Application() {
  log_step(1);
  scheduler_.reset();
  log_step(2);
  release_instance_lock();
  channel_.stop();
  log_step(3);
  loop_->remove_target(target_);
  loop_.reset();
  log_step(4);
  the_instance = nullptr;
}

Application* Application::instance() { return the_instance; }

bool Application::find_previous_instance(std::u16string_view command_line) {
  const std::string name = liba::utf16_to_utf8(class_name_);
  if (!lock_.acquire(name)) return false;  // no private runtime folder: we are the only copy
  command_line_ = command_line;
  previous_found_ = platform::InstanceChannel::send(name, liba::utf16le_bytes(command_line_));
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
