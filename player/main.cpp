// tunewell: the program's entry. It keeps to one running copy (a second start hands its
// path to the first and ends), chooses the skin, builds the main form with the user's
// settings, runs it until the user or the system closes it, and saves the settings.
//
// Exit status: 0 after an orderly run, and for a start that handed its path over; 1 when
// no usable skin or no display exists; 2 for a command line it does not understand.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/message_box/message_box.h"
#include "platform/signals/stop_signals.h"
#include "player/command_line.h"
#include "player/desktop_services.h"
#include "player/form_main.h"
#include "player/skin_choice.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"

namespace {

constexpr std::u16string_view application_name = u"Tunewell";
constexpr std::u16string_view language_path = u"%app_path%/English.lng";
constexpr char warning_caption[] = "Warning";
constexpr char no_skin_text[] = "Default skin not found or it is incompatible with this version of Tunewell";
constexpr char alternative_skin_text[] = "Alternative skin is incompatible with this version of Tunewell";

// Turns a stop signal (SIGTERM, SIGINT, SIGHUP) into what a close request of the system
// does, on the GUI thread: the forms opened over the main form close, the main form
// closes as "Exit" closes it, and every modal loop ends, so the entry saves the settings
// and ends in order.
//
// Threads: made, used and destroyed on the GUI thread; the signals' watcher thread only
// posts to the loop.
class StopOnSignal final : platform::MessageHandler {
 public:
  explicit StopOnSignal(platform::EventLoop& loop) : loop_(loop), target_(loop.add_target(this)) {
    signals_.emplace([this](int number) {
      loop_.post(platform::Message{target_, platform::msg::user, static_cast<std::uintptr_t>(number), 0});
    });
  }
  ~StopOnSignal() override {
    // The watcher stops before the target it posts to goes.
    signals_.reset();
    loop_.remove_target(target_);
  }

  // The main form to close; before it exists (or once it is gone) a signal is only noted.
  void set_main_form(player::FormMain* form) { form_ = form; }
  // A signal came before the main form ran: the run ends without its modal loop.
  bool requested() const { return requested_; }

 private:
  void handle_message(const platform::Message& message) override {
    liba::log() << u"Tunewell: signal " << static_cast<std::int32_t>(message.wparam) << u": closing\n";
    requested_ = true;
    if (!form_ || !form_->is_running()) return;
    // Innermost first: a form opened over another one runs its own modal loop.
    const std::vector<skinner::Form*> forms = skinner::Form::forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
      if (*it != form_ && (*it)->is_running()) (*it)->close();
    form_->close();
    // Whatever still runs a loop (a form that refused to close, an open menu) ends too.
    loop_.post_quit(0);
  }

  platform::EventLoop& loop_;
  platform::TargetId target_;
  // Made once the target exists, so a signal always has somewhere to go.
  std::optional<platform::StopSignals> signals_;
  player::FormMain* form_ = nullptr;
  bool requested_ = false;
};

int run(const std::string& path) {
  os::Application app(nullptr, application_name);
  const std::u16string command_line = os::from_native_path(path);
  if (app.find_previous_instance(command_line)) return 0;

  // Before the display: the windowing library then leaves these signals to us.
  StopOnSignal stop(app.loop());

  std::string error;
  std::unique_ptr<skinner::DeviceScreen> screen = skinner::DeviceScreen::open_program_screen(app.loop(), &error);
  if (!screen) {
    std::fprintf(stderr, "tunewell: no display to show the player on (%s)\n", error.c_str());
    return 1;
  }

  player::SkinChoice skin = player::choose_skin(player::alternative_skin_path, player::default_skin_path,
                                                screen->size(), screen->device());
  if (!skin.usable) {
    // No form will show: the warning stands alone, and the settings stay untouched.
    screen->display().set_visible(false);
    platform::show_message_box(warning_caption, no_skin_text);
    return 1;
  }
  skin.properties->set_language(language_path);

  // Before the form, so it outlives the form's controller, which uses its inhibitor.
  player::DesktopServices services(app.loop());
  player::FormMainEnvironment environment;
  environment.calls = services.make_call_source();
  auto form = std::make_unique<player::FormMain>(*skin.properties, std::move(environment));
  form->load_settings();
  services.attach(*form);
  if (!command_line.empty()) form->open_path(command_line);
  app.release_instance_lock();

  if (skin.alternative_unusable) {
    screen->update();  // the main form shows behind its warning
    form->impl().message_box(liba::utf8_to_utf16(alternative_skin_text), liba::utf8_to_utf16(warning_caption));
  }
  stop.set_main_form(form.get());
  if (!stop.requested()) form->do_modal();
  stop.set_main_form(nullptr);
  // From here a later start runs on its own instead of handing its path to a copy that
  // will never act on it.
  app.stop_listening();
  form->save_settings();
  services.detach();
  form.reset();
  skin.properties.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::error_code error;
  const std::filesystem::path working_folder = std::filesystem::current_path(error);
  const player::CommandLine line = player::parse_command_line(arguments, error ? std::string() : working_folder.string());
  switch (line.action) {
    case player::CommandLine::Action::help:
      std::fputs(player::usage_text().c_str(), stdout);
      return 0;
    case player::CommandLine::Action::version:
      std::fputs(player::version_text().c_str(), stdout);
      return 0;
    case player::CommandLine::Action::error:
      std::fprintf(stderr, "tunewell: %s\nTry 'tunewell --help' for more information.\n", line.error.c_str());
      return 2;
    case player::CommandLine::Action::run:
      break;
  }
  return run(line.path);
}
