// The player on the real SDL output, with SDL's test drivers standing in for a sound card:
// "disk" records what is played, "dummy" plays in real time into nothing. The player
// thread is driven by SDL's audio thread here, so the test polls is_finished.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/play_chain_factory.h"
#include "audio/player_pcm.h"
#include "platform/wave_out/sdl/wave_out_sdl.h"
#include "tests/audio/audio_test_util.h"

namespace player_pcm_sdl_test {

using Clock = std::chrono::steady_clock;

bool wait_finished(audio::PlayerPCM& player, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!player.is_finished()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(PlayerPCMOnSdl, TheDiskDriverReceivesExactlyTheFilesSamples) {
  test::TempDir dir;
  test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  test::ScopedEnv file("SDL_DISKAUDIOFILE", dir.file("out.raw"));
  test::ScopedEnv delay("SDL_DISKAUDIODELAY", "1");  // faster than real time
  const std::string samples = audio_test::counting_samples(2 * 22050, 1);  // 0.5 s, no zero sample
  test::write_file(dir.file("in.wav"), audio_test::make_wav(audio_test::WavSpec{}, samples));
  {
    auto chain = audio::create_play_chain(dir.wide("in.wav"));
    ASSERT_TRUE(chain);
    audio::PlayerPCM player(std::make_unique<platform::WaveOutSdl>());
    audio::connect(chain->provider(), &player);
    player.play();
    ASSERT_TRUE(wait_finished(player, std::chrono::seconds(20)));
    EXPECT_EQ(player.frames_played(), 22050);
    audio::connect<audio::PCMData>(chain->provider(), nullptr);
  }
  // SDL wrote silence before the first and after the last buffer; between them, the file.
  const std::string raw = test::read_file(dir.file("out.raw"));
  const std::size_t at = raw.find(samples.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(raw.substr(at, samples.size()), samples);
  EXPECT_EQ(raw.find_first_not_of('\0'), at);
  EXPECT_EQ(raw.find_last_not_of('\0') + 1, at + samples.size());
}

TEST(PlayerPCMOnSdl, TheDummyDriverPlaysInRealTime) {
  test::TempDir dir;
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  test::write_file(dir.file("in.wav"), audio_test::make_wav(audio_test::WavSpec{}, std::string(176400, '\x01')));
  auto chain = audio::create_play_chain(dir.wide("in.wav"));
  ASSERT_TRUE(chain);
  audio::PlayerPCM player(std::make_unique<platform::WaveOutSdl>());
  audio::connect(chain->provider(), &player);
  const auto start = Clock::now();
  player.play();
  ASSERT_TRUE(wait_finished(player, std::chrono::seconds(20)));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(seconds, 0.9);  // one second of audio
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(player.frames_played(), 44100);
  audio::connect<audio::PCMData>(chain->provider(), nullptr);
}

}  // namespace
