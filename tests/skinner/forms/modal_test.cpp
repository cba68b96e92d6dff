// Modal loops: nesting disables the other forms and enables exactly those again, closing
// asks can_close, a quit ends every loop, the Return and Escape buttons, form timers on
// the event loop, message boxes, the wait cursor and the log lines of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "skinner/forms/wait_cursor.h"
#include "tests/skinner/forms/form_test_support.h"

namespace modal_test {

using namespace formtest;

// A form whose can_close counts each ask in asked and answers with allow, so a test can refuse a
// close and then count how many closes reached the form.
class Closable : public Form {
 public:
  using Form::Form;
  bool can_close() override {
    ++asked;
    return allow;
  }
  bool allow = true;
  int asked = 0;
};

// Form specs shared by the tests; the composition test relies on FormChild's 200 x 100 being
// smaller than FormMain's 240 x 268, so the parent shows around it.
const std::map<std::u16string, FormSpec> three_forms = {
    {u"FormMain", {{240, 268}, 3}}, {u"FormChild", {{200, 100}, 1}}, {u"FormOther", {{100, 50}, 4}}};

// Script steps run from inside whichever modal loop is running, so a step can start the child's
// loop within the main loop and check the windows while both loops are open.
TEST_F(ScreenTest, NestedLoopsDisableTheOtherFormsAndEnableExactlyThoseAgain) {
  start(three_forms);
  Form main(nullptr, *properties_, u"FormMain", nullptr);
  Form other(nullptr, *properties_, u"FormOther", nullptr);
  Form stray(nullptr, *properties_, u"FormOther", nullptr);
  // Because stray is disabled before any loop starts, the check after the child's loop shows that
  // only the windows the child disabled are enabled again.
  stray.impl().window().enable(false);  // disabled before: must stay disabled
  Form child(&main, *properties_, u"FormChild", nullptr);
  Script script(loop_);
  std::vector<std::string> seen;

  script.at(100, [&] {
    EXPECT_EQ(Form::modal_form(), &main);
    EXPECT_TRUE(main.impl().window().is_enabled());  // a form without a parent disables nothing
    // Scheduled before child.do_modal is entered, this step runs inside the child's loop and ends
    // it with close.
    script.at(100, [&] {
      EXPECT_EQ(Form::modal_form(), &child);
      EXPECT_FALSE(main.impl().window().is_enabled());
      EXPECT_FALSE(other.impl().window().is_enabled());
      EXPECT_TRUE(child.impl().window().is_enabled());
      EXPECT_EQ(screen_->active_window(), &child.impl().window());
      child.close();
    });
    // Blocks until the nested step closes the child; the push_back after it records when the inner
    // loop returned.
    child.do_modal();
    seen.push_back("child ended");
    EXPECT_EQ(Form::modal_form(), &main);
    EXPECT_TRUE(main.impl().window().is_enabled());
    EXPECT_TRUE(other.impl().window().is_enabled());
    EXPECT_FALSE(stray.impl().window().is_enabled());
    EXPECT_FALSE(child.impl().window().is_visible());  // hidden, not destroyed
    EXPECT_EQ(screen_->active_window(), &main.impl().window());  // the parent came to the front
    EXPECT_TRUE(main.is_active());
    main.close();
  });
  main.do_modal();
  seen.push_back("main ended");
  // The order proves the inner loop returned before the outer one.
  EXPECT_EQ(seen, (std::vector<std::string>{"child ended", "main ended"}));
  EXPECT_EQ(Form::modal_form(), nullptr);
  EXPECT_FALSE(main.is_running());
  EXPECT_FALSE(main.is_active());
}

TEST_F(ScreenTest, AChildFormIsComposedOverItsParent) {
  start(three_forms);
  Form main(nullptr, *properties_, u"FormMain", nullptr);
  Recorder back(main, u"back", {0, 0}, {240, 268});
  back.colour = {0, 0, 200, 0};
  Form child(&main, *properties_, u"FormChild", nullptr);
  Recorder front(child, u"front", {0, 0}, {200, 100});
  front.colour = {200, 0, 0, 0};
  Script script(loop_);
  script.at(10, [&] {
    // The child (200 x 100, centred) covers the middle; the parent shows around it.
    EXPECT_EQ(screen_pixel(120, 160), 0xFFC80000u);
    EXPECT_EQ(screen_pixel(5, 160), 0xFF0000C8u);
    EXPECT_EQ(display_->pixel(120, 160), 0xFFC80000u);
    child.close();
  });
  child.do_modal();
  // After the child's loop ends, running until idle lets the pending repaint finish, so the
  // parent's blue shows where the child was.
  loop_.run_until_idle();
  EXPECT_EQ(screen_pixel(120, 160), 0xFF0000C8u);
  EXPECT_EQ(display_->pixel(120, 160), 0xFF0000C8u);
}

TEST_F(ScreenTest, CloseAsksCanCloseAndAStoppedFormRunsAgain) {
  start(three_forms);
  Closable form(nullptr, *properties_, u"FormMain", nullptr);
  Script script(loop_);
  form.allow = false;
  // This close is refused because allow is false; the step at 20 checks the form is still running
  // and shown before it allows the close.
  script.at(10, [&] { form.close(); });
  script.at(20, [&] {
    EXPECT_TRUE(form.is_running());
    EXPECT_TRUE(form.impl().window().is_visible());
    form.allow = true;
    form.close();
  });
  form.do_modal();
  // Two asks: one refused and one allowed, and the allowed one hid the window.
  EXPECT_EQ(form.asked, 2);
  EXPECT_FALSE(form.impl().window().is_visible());

  script.at(10, [&] {
    EXPECT_TRUE(form.impl().window().is_visible());
    // The bar's close button: a tap on it asks the active form to close.
    const skinner::PixelRect button = screen_->shell().button();
    display_->tap(button.left + 2, button.top + 2);
  });
  // The same form runs a second modal loop after the first one stopped, and its window is shown
  // again.
  form.do_modal();
  // The tap on the bar's close button went through can_close exactly once more.
  EXPECT_EQ(form.asked, 3);
}

TEST_F(ScreenTest, AQuitEndsEveryLoop) {
  start(three_forms);
  Form main(nullptr, *properties_, u"FormMain", nullptr);
  Form child(&main, *properties_, u"FormChild", nullptr);
  Script script(loop_);
  int ended = 0;
  script.at(10, [&] {
    // The quit is posted inside the child's loop, yet both do_modal calls return, and the exit
    // code 3 stays readable afterwards.
    script.at(10, [&] { loop_.post_quit(3); });
    child.do_modal();
    ++ended;
  });
  main.do_modal();
  ++ended;
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(loop_.exit_code(), 3);
}

TEST_F(ScreenTest, ReturnAndEscapePressTheFormsButtonsWhenNoControlTakesTheKey) {
  start(three_forms);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  std::vector<std::string> ok_log, cancel_log, focus_log;
  Recorder ok(form, u"ok", {0, 0}, {10, 10}, &ok_log);
  Recorder cancel(form, u"cancel", {20, 0}, {10, 10}, &cancel_log);
  Recorder focused(form, u"focused", {40, 0}, {10, 10}, &focus_log);
  // With neither button wanting focus, the form gives focus to the third control, as the assert
  // below checks.
  ok.set_want_focus(false);
  cancel.set_want_focus(false);
  form.set_return_button(&ok);
  form.set_escape_button(&cancel);
  form.set_active(true);
  ASSERT_EQ(form.focused(), &focused);

  display_->key_down(platform::key::enter);
  display_->key_down(platform::key::escape);
  display_->key_down(platform::key::a);  // no button for other keys
  loop_.run_until_idle();
  // Each button logs one key_down and key_up pair, as for a press, and the a key reached neither
  // button.
  EXPECT_EQ(ok_log, (std::vector<std::string>{"key_down:9", "key_up:9"}));
  EXPECT_EQ(cancel_log, (std::vector<std::string>{"key_down:9", "key_up:9"}));

  // A focused control that takes the key keeps it from the buttons.
  focused.takes_keys = true;
  display_->key_down(platform::key::enter);
  loop_.run_until_idle();
  // The focused control took the Return key, so the ok button logs nothing new.
  EXPECT_EQ(ok_log.size(), 2u);
  EXPECT_EQ(focus_log.back(), "key_down:9");
}

TEST_F(ScreenTest, FormTimersRepeatOnTheEventLoopWithIdsCountingUp) {
  start(three_forms);
  Form first(nullptr, *properties_, u"FormMain", nullptr);
  Form second(nullptr, *properties_, u"FormOther", nullptr);
  std::vector<std::string> log;
  Recorder ticking(first, u"t", {0, 0}, {10, 10}, &log);

  const std::int32_t a = first.impl().start_timer(0.25);
  const std::int32_t b = second.impl().start_timer(1.0);
  // Timer ids come from one counter across all forms, so the second form's id directly follows the
  // first's.
  EXPECT_EQ(b, a + 1);  // one counter across forms
  second.impl().stop_timer(b);
  second.impl().stop_timer(0);  // ignored

  // At 250 ms, the 1000 ms run fires at 250, 500, 750 and 1000, which gives the four log lines
  // checked below.
  ticking.start_timer(0.2509);  // truncated to 250 ms
  loop_.run_for(1000);
  EXPECT_EQ(log.size(), 4u);
  ticking.stop_timer();
  loop_.run_for(1000);
  // After stop_timer, another second adds no ticks.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(ScreenTest, MessageBoxesWaitCursorAndInputPanelGoToTheDisplay) {
  start(three_forms);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  form.impl().message_box(u"Text \u00e9", u"Caption");
  ASSERT_EQ(display_->message_boxes().size(), 1u);
  EXPECT_EQ(display_->message_boxes()[0].caption, "Caption");
  // The UTF-16 é reaches the display as its UTF-8 bytes C3 A9.
  EXPECT_EQ(display_->message_boxes()[0].text, "Text \xC3\xA9");

  form.impl().set_cursor(skinner::Cursor::hand);
  {
    // Wait cursors nest: the inner one leaves the wait cursor in place, and only the outermost
    // restores the hand cursor set before.
    Form::WaitCursor wait;
    EXPECT_EQ(display_->cursor(), platform::SystemCursor::wait);
    {
      skinner::WaitCursor nested;
      EXPECT_EQ(display_->cursor(), platform::SystemCursor::wait);
    }
    EXPECT_EQ(display_->cursor(), platform::SystemCursor::wait);
  }
  EXPECT_EQ(display_->cursor(), platform::SystemCursor::hand);

  form.impl().show_input_panel(true);
  EXPECT_TRUE(display_->input_panel_shown());
}

TEST_F(ScreenTest, APictureThatFailsShowsItsReportAndClosesTheRunningForm) {
  start(three_forms);
  Form main(nullptr, *properties_, u"FormMain", nullptr);
  const skinner::Picture missing(u"/nowhere/x.skin", u"gone", 0, 2);
  Script script(loop_);
  script.at(10, [&] { main.on_picture_failed_to_load(missing); });
  // No step closes the form; the failed picture ends its loop itself.
  main.do_modal();
  ASSERT_EQ(display_->message_boxes().size(), 1u);
  EXPECT_EQ(display_->message_boxes()[0].caption, "Out of memory");
  // The report gives the picture's name, scale and base path, one per line, under the caption
  // shown.
  EXPECT_EQ(display_->message_boxes()[0].text, "name=gone\nscale=2\nbase_path=/nowhere/x.skin");
}

TEST_F(ScreenTest, ASecondMainMenuIsFatal) {
  start(three_forms);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  Recorder menu(form, u"menu", {0, 0}, {0, 0});
  Recorder other(form, u"other", {0, 0}, {0, 0});
  form.register_menu_main(menu);
  EXPECT_EQ(form.menu_main(), &menu);
  // EXPECT_EXIT runs the call in a separate process, so the fatal exit with code 1 and its message
  // leaves this form's single registered menu intact.
  EXPECT_EXIT(form.register_menu_main(other), ::testing::ExitedWithCode(1), "Menu main is already exists");
  EXPECT_EXIT(form.unregister_menu_main(other), ::testing::ExitedWithCode(1), "Menus do not match");
  form.unregister_menu_main(menu);
  EXPECT_EQ(form.menu_main(), nullptr);
}

// The log lines of a run, in one test: the log file beside the test program is shared.
TEST_F(ScreenTest, ARunWritesItsLogLines) {
  start(three_forms);
  const std::string path = os::native_path(u"%app_full_name%.txt");
  // The lock is held until the test ends, so the other log test cannot remove or write the shared
  // file in the meantime.
  test::FileLock log_lock(path + ".lock");  // the other log test of this suite waits
  std::filesystem::remove(path);
  std::filesystem::create_directories(config_.path() + "/Tarvik");
  // Log=1 in the configuration turns logging on for the form's run below; Log=0 is written back
  // once the form is gone.
  test::write_file(config_.path() + "/Tarvik/registry.conf", "Log=1\n");
  {
    Form form(nullptr, *properties_, u"FormMain", nullptr);
    Script script(loop_);
    script.at(10, [&] { form.close(); });
    form.do_modal();
  }
  test::write_file(config_.path() + "/Tarvik/registry.conf", "Log=0\n");
  liba::log();
  const std::string bytes = test::read_file(path);
  std::filesystem::remove(path);
  // The first two bytes of the file are skipped, with std::min keeping a shorter file from being
  // cut past its end, and the rest is decoded as UTF-16LE.
  const std::string text = liba::utf16_to_utf8(liba::from_utf16le_bytes(std::string_view(bytes).substr(std::min<std::size_t>(2, bytes.size()))));
  // Timestamps are digits, a dot and six more digits, and the three do_modal lines must appear in
  // a row.
  EXPECT_TRUE(std::regex_search(text, std::regex("\n[0-9]+\\.[0-9]{6} Form::do_modal: 1\n[0-9]+\\.[0-9]{6} Form::do_modal: 2\n"
                                                 "[0-9]+\\.[0-9]{6} Form::do_modal: 3\n")))
      << text;
  // The close shows up as a sent line followed by a received line that starts with a number.
  EXPECT_TRUE(std::regex_search(text, std::regex("\nForm WM_CLOSE sent\n[0-9]+ WM_CLOSE received\n"))) << text;
}

}  // namespace
