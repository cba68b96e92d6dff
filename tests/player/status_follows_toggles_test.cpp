// The main form's status line while a file plays follows "Random" and "Repeat" at once,
// as it follows a new file or a new language, not a status tick later.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/wave_out/fake/wave_out_fake.h"
#include "player/form_main.h"
#include "tests/player/player_test_support.h"
#include "tests/support/headless_application.h"
#include "tests/support/headless_program.h"

namespace status_follows_toggles_test {

TEST(StatusFollowsToggles, RandomAndRepeatShowInTheStatusLineAtOnce) {
  test::HeadlessApplication app;
  playertest::MusicFolder music;
  music.song("a.wav", 10.0);
  music.song("b.wav", 10.0);
  test::ScopedEnv music_dir{"XDG_MUSIC_DIR", music.dir().path()};
  test::HeadlessProgram headless(app.loop());
  headless.copy_shipped("English.lng");
  ASSERT_TRUE(headless.open_screen());
  player::FormMainEnvironment environment = test::HeadlessProgram::with_opens_waited();
  environment.output = std::make_unique<platform::WaveOutFake>();  // plays nothing: the file stays loaded
  player::FormMain& form = headless.build(std::move(environment));
  form.files().select_path(music.folder() + u"/a.wav");
  form.on_action(u"PlayFolder");
  ASSERT_TRUE(form.controller().is_playing());
  ASSERT_EQ(form.status_line().text(), u"Playing random of 2") << "random order and repeat at the first start";

  // No time passes between the command and the look: the status timer does not tick.
  const struct {
    const char16_t* command;
    const char16_t* status;
  } steps[] = {
      {u"Random", u"Playing repeat 1 of 2"},
      {u"Repeat", u"Playing 1 of 2"},
      {u"Random", u"Playing random of 2"},
      {u"Repeat", u"Playing random of 2"},
  };
  for (const auto& step : steps) {
    form.on_action(step.command);
    EXPECT_EQ(form.status_line().text(), step.status) << playertest::narrow(step.command);
  }
}

}  // namespace status_follows_toggles_test
