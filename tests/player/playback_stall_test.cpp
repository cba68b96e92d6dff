// Audio and the user-interface thread must not stall each other. The player's thread
// plays through the real SDL output on SDL's dummy driver (real time, no sound card),
// while this test's thread does what the main form's thread does to the audio graph: a
// status update every 0.2 s (levels, volume, the reader's position and length, a volume
// change) and, once, a message whose handling keeps it busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "audio/file_reader_wav_pcm.h"
#include "audio/play_chain_factory.h"
#include "audio/player_pcm.h"
#include "platform/wave_out/sdl/wave_out_sdl.h"
#include "tests/audio/audio_test_util.h"
#include "tests/support/test_support.h"

namespace playback_stall_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A stage between the chain and the player whose next pull, once armed, waits as a read
// from a slow disk or network share would: on the player's thread, inside the pull.
class SlowStage : public audio::Consumer<audio::PCMData>, public audio::Provider<audio::PCMData> {
 public:
  audio::PCMData& get(audio::PCMData& out, int count) override {
    if (pulls++ >= stall_from_pull) {
      const auto stall = std::chrono::milliseconds(stall_ms.exchange(0));
      if (stall.count() > 0) std::this_thread::sleep_for(stall);
      if (stall.count() > 0) stalled = true;
    }
    return pull(out, count);
  }
  std::atomic<int> stall_ms{0};
  int stall_from_pull = 0;  // the pulls that pass before an armed stall (set before play)
  int pulls = 0;            // the player's thread's
  std::atomic<bool> stalled{false};
};

struct StallRun {
  std::uint64_t underruns = 0;
  std::int64_t frames = 0;
  Clock::duration longest_status = {};  // the slowest status update (and volume change) of the GUI thread
};

// Plays `seconds` of a generated WAV file; after `busy_after` the GUI thread is busy for
// `gui_busy`, and the player's next pull stalls for `read_stall`.
StallRun play(int seconds, std::chrono::milliseconds gui_busy, std::chrono::milliseconds read_stall) {
  test::TempDir dir;
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  test::write_file(dir.file("in.wav"),
                   audio_test::make_wav(audio_test::WavSpec{}, std::string(std::size_t{176400} * seconds, '\x01')));
  StallRun run;
  auto chain = audio::create_play_chain(dir.wide("in.wav"));
  EXPECT_TRUE(chain);
  if (!chain) return run;
  auto output = std::make_unique<platform::WaveOutSdl>();
  platform::WaveOutSdl& sdl = *output;
  SlowStage slow;
  {
    audio::PlayerPCM player(std::move(output));
    audio::connect(chain->provider(), &slow);
    audio::connect<audio::PCMData>(&slow, &player);
    player.play();
    const auto start = Clock::now();
    const auto limit = start + std::chrono::seconds(seconds + 20);
    bool busy_done = false;
    while (!player.is_finished() && Clock::now() < limit) {
      if (!busy_done && Clock::now() - start > 700ms) {
        busy_done = true;
        slow.stall_ms = static_cast<int>(read_stall.count());
        std::this_thread::sleep_for(gui_busy);  // the busy message
      }
      const auto status_start = Clock::now();
      volatile double sink = player.level(0) + player.level(1) + player.volume();
      sink = sink + chain->file_reader()->position() + chain->file_reader()->length();
      sink = sink + chain->file_reader()->position_seconds() + chain->file_reader()->length_seconds();
      player.set_volume(0.9);
      run.longest_status = std::max(run.longest_status, Clock::now() - status_start);
      std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(player.is_finished());
    run.frames = player.frames_played();
    audio::connect<audio::PCMData>(&slow, nullptr);
    audio::connect<audio::PCMData>(chain->provider(), nullptr);
    // The player owns the output: its count is read before the player goes.
    run.underruns = sdl.underruns();
  }
  return run;
}

// Six 0.2 s buffers cover 1.2 s: a GUI thread busy for less, or for far longer, costs the
// sound nothing, since the player's thread never waits for it.
TEST(PlaybackStall, ABusyGuiThreadLeavesNoGap) {
  for (auto busy : {500ms, 2500ms}) {
    SCOPED_TRACE(busy.count());
    const StallRun run = play(4, busy, 0ms);
    EXPECT_EQ(run.frames, 4 * 44100);
    EXPECT_EQ(run.underruns, 0u);
  }
}

// The counter sees a gap: a pull that stalls longer than the queued buffers last.
TEST(PlaybackStall, APullStalledLongerThanTheBuffersIsAGap) {
  const StallRun run = play(3, 0ms, 2500ms);
  EXPECT_EQ(run.frames, 3 * 44100);
  EXPECT_GT(run.underruns, 0u);
  RecordProperty("underruns", static_cast<int>(run.underruns));
}

// The wav output keeps no clock: it takes each buffer the moment it is written, so a
// stalled pull only delays the file and never puts a gap into it. Every sample arrives,
// in order, with nothing between.
TEST(PlaybackStall, TheWavOutputGetsEverySampleWhateverTheStalls) {
  test::TempDir dir;
  const std::string samples = audio_test::counting_samples(2 * 4 * 44100, 1);  // 4 s, no zero sample
  test::write_file(dir.file("in.wav"), audio_test::make_wav(audio_test::WavSpec{}, samples));
  auto chain = audio::create_play_chain(dir.wide("in.wav"));
  ASSERT_TRUE(chain);
  SlowStage slow;
  {
    audio::PlayerPCM player(platform::make_wave_out("wav:" + dir.file("out.wav")));
    audio::connect(chain->provider(), &slow);
    audio::connect<audio::PCMData>(&slow, &player);
    slow.stall_from_pull = 5;  // of about eleven
    slow.stall_ms = 1500;      // longer than six buffers of a real device last
    player.play();
    const auto limit = Clock::now() + 20s;
    while (!player.is_finished() && Clock::now() < limit) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(player.is_finished());
    audio::connect<audio::PCMData>(&slow, nullptr);
    audio::connect<audio::PCMData>(chain->provider(), nullptr);
  }
  EXPECT_TRUE(slow.stalled);
  const std::string out = test::read_file(dir.file("out.wav"));
  ASSERT_EQ(out.size(), 44 + samples.size());
  EXPECT_TRUE(out.compare(44, std::string::npos, samples) == 0);
}

// A slow read on the player's thread holds the locks of the graph (the player's, the
// reader's) for as long as it lasts; the GUI thread's status update and volume change
// take none of them, so the window never waits for the read.
TEST(PlaybackStall, AStalledPullDoesNotHoldTheGuiThread) {
  const StallRun run = play(3, 0ms, 2500ms);
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(run.longest_status).count();
  EXPECT_LT(run.longest_status, 100ms) << longest << " us";
  RecordProperty("longest_status_us", static_cast<int>(longest));
}

// Gives a test the reader's lock, to hold it as a pull does through a slow read.
class HeldWavReader : public audio::FileReaderWAVPCM {
 public:
  using FileReaderWAVPCM::FileReaderWAVPCM;
  liba::CriticalSection& reader_lock() { return lock; }
};

// While a pull holds the reader's lock, the GUI thread's queries answer at once, and its
// seek is shown at once and made before the next pull reads.
TEST(PlaybackStall, AReaderAnswersAndTakesASeekWhileAPullHoldsItsLock) {
  test::TempDir dir;
  const std::string samples = audio_test::counting_samples(2 * 44100, 1);  // 1 s of stereo
  test::write_file(dir.file("in.wav"), audio_test::make_wav(audio_test::WavSpec{}, samples));
  HeldWavReader reader(dir.wide("in.wav"));
  ASSERT_TRUE(reader.is_valid());
  audio::PCMData block;
  reader.get(block, 100);
  ASSERT_EQ(reader.position(), 400);

  std::atomic<bool> held{false}, release{false};
  std::thread pull([&] {
    liba::Lock hold(reader.reader_lock());
    held = true;
    while (!release) std::this_thread::sleep_for(1ms);
  });
  while (!held) std::this_thread::sleep_for(1ms);
  const auto start = Clock::now();
  EXPECT_EQ(reader.position(), 400);
  EXPECT_EQ(reader.length(), 4 * 44100);
  EXPECT_EQ(reader.sample_rate(), 44100);
  EXPECT_NEAR(reader.length_seconds(), 1.0, 1e-9);
  reader.set_position(4000 + 3);  // lowered to a whole frame
  EXPECT_EQ(reader.position(), 4000);
  EXPECT_FALSE(reader.at_end());
  reader.set_position(1 << 30);  // the latest seek wins; limited to the file
  reader.set_position(8000);
  EXPECT_EQ(reader.position(), 8000);
  const auto waited = Clock::now() - start;
  release = true;
  pull.join();
  EXPECT_LT(waited, 50ms);

  reader.get(block, 1);
  ASSERT_EQ(block.data.size(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data.data()), 4), samples.substr(8000, 4));
  EXPECT_EQ(reader.position(), 8004);
}

}  // namespace playback_stall_test
