// The player's state machine on the scripted device: the test plays each buffer by hand
// and waits for the player thread to settle (wait_until_idle) before looking.
#include "audio/player_pcm.h"

#include <gtest/gtest.h>

#include "platform/wave_out/fake/wave_out_fake.h"
#include "tests/audio/audio_test_util.h"

namespace player_pcm_test {

using audio::PCMData;
using audio_test::counting_samples;
using audio_test::pcm;
using audio_test::ScriptedSource;
using platform::WaveOutFake;

class PlayerRig {
 public:
  PlayerRig() : fake_(new WaveOutFake), player_(std::unique_ptr<platform::WaveOut>(fake_)) {
    audio::connect<PCMData>(&source, &player_);
  }
  WaveOutFake& fake() { return *fake_; }
  audio::PlayerPCM& player() { return player_; }
  void settle() { player_.wait_until_idle(); }
  // Plays buffers one at a time until the device has nothing queued.
  int play_out() {
    int n = 0;
    settle();
    while (fake_->complete_one()) {
      ++n;
      settle();
    }
    return n;
  }
  bool no_fault() const {
    for (const std::string& e : fake_->events())
      if (e.starts_with("error")) return false;
    return true;
  }

  ScriptedSource source;

 private:
  WaveOutFake* fake_;  // owned by the player
  audio::PlayerPCM player_;
};

std::vector<std::string> writes(const WaveOutFake& f) {
  std::vector<std::string> w;
  for (const std::string& e : f.events())
    if (e.starts_with("write")) w.push_back(e);
  return w;
}

TEST(PlayerPCM, BuffersHold200MillisecondsOfTheDeviceFormat) {
  struct Case {
    int channels, bits, rate;
    std::uint32_t buffer;
  };
  for (const Case& c : {Case{2, 16, 44100, 35280}, Case{1, 16, 8000, 3200}, Case{2, 8, 22050, 8820}}) {
    SCOPED_TRACE(c.rate);
    PlayerRig rig;
    rig.source.add(pcm(std::string(c.buffer * 7, '\x10'), c.channels, c.bits, c.rate));
    rig.player().play();
    rig.settle();
    EXPECT_EQ(rig.fake().format().channels, c.channels);
    EXPECT_EQ(rig.fake().format().rate, c.rate);
    EXPECT_EQ(rig.fake().format().bits, c.bits);
    EXPECT_EQ(rig.fake().format().block_align, c.channels * c.bits / 8);
    EXPECT_EQ(rig.fake().format().avg_bytes_per_sec, c.rate * c.channels * c.bits / 8);
    auto w = writes(rig.fake());
    ASSERT_EQ(w.size(), 6u);  // the whole ring is queued at once
    for (const std::string& e : w) EXPECT_EQ(e, "write " + std::to_string(c.buffer));
  }
}

TEST(PlayerPCM, AFileShorterThanOneBufferPlaysAndFinishes) {
  PlayerRig rig;
  const std::string data = counting_samples(2 * 1000);
  rig.source.add(pcm(data, 2, 16, 44100));
  EXPECT_TRUE(rig.player().is_finished());  // before any play
  rig.player().play();
  EXPECT_FALSE(rig.player().is_finished());
  rig.settle();
  EXPECT_EQ(writes(rig.fake()), std::vector<std::string>{"write 4000"});
  EXPECT_FALSE(rig.player().is_finished());
  rig.play_out();
  EXPECT_EQ(rig.fake().played(), data);
  EXPECT_FALSE(rig.fake().is_open());
  EXPECT_EQ(rig.fake().count("close"), 1);
  EXPECT_TRUE(rig.player().is_finished());
  EXPECT_EQ(rig.player().frames_played(), 1000);
}

TEST(PlayerPCM, PlaysAFileToItsEndInOrder) {
  PlayerRig rig;
  // Several blocks of varying size, so buffers are filled across block boundaries.
  std::string all;
  int at = 0;
  for (int frames : {5000, 16384, 3, 30000, 12345}) {
    std::string block = counting_samples(static_cast<std::size_t>(frames) * 2, at);
    at += frames * 2;
    all += block;
    rig.source.add(pcm(block, 2, 16, 44100));
  }
  rig.player().play();
  rig.play_out();
  EXPECT_EQ(rig.fake().played(), all);
  EXPECT_TRUE(rig.player().is_finished());
  EXPECT_EQ(rig.fake().count("open"), 1);
  EXPECT_EQ(rig.fake().count("close"), 1);
  EXPECT_TRUE(rig.no_fault());
}

TEST(PlayerPCM, StopWhilePlayingDropsWhatWasPulledAndFinishes) {
  PlayerRig rig;
  const std::string data = counting_samples(2 * 100000);
  rig.source.add(pcm(data, 2, 16, 44100));
  rig.player().play();
  rig.settle();
  rig.fake().complete_one();
  rig.fake().complete_one();
  rig.settle();
  const std::size_t played_before_stop = rig.fake().played().size();
  rig.player().stop();
  EXPECT_TRUE(rig.player().is_finished());
  rig.settle();
  EXPECT_EQ(rig.fake().count("reset"), 1);
  EXPECT_FALSE(rig.fake().is_open());
  EXPECT_EQ(rig.fake().played().size(), played_before_stop);  // queued buffers came back unplayed
  EXPECT_EQ(rig.player().frames_played(), 2 * 8820);          // and do not count as played
  EXPECT_TRUE(rig.player().is_finished());

  // The PCM pulled before the stop is not played by the next play: the next device starts
  // with the next block the provider gives.
  const std::string next = counting_samples(2 * 500, 7);
  ScriptedSource fresh;
  fresh.add(pcm(next, 2, 16, 44100));
  audio::connect<PCMData>(&fresh, &rig.player());
  rig.player().play();
  rig.play_out();
  EXPECT_EQ(rig.fake().played().substr(played_before_stop), next);
  EXPECT_TRUE(rig.player().is_finished());
}

TEST(PlayerPCM, PauseAndPlayDropNoBuffer) {
  PlayerRig rig;
  const std::string data = counting_samples(2 * 60000);
  rig.source.add(pcm(data, 2, 16, 44100));
  rig.player().play();
  rig.settle();
  rig.fake().complete_one();
  rig.player().pause();
  EXPECT_TRUE(rig.player().is_paused());
  rig.settle();
  EXPECT_TRUE(rig.fake().is_paused());
  EXPECT_FALSE(rig.fake().complete_one());  // a paused device plays nothing
  rig.player().play();
  EXPECT_FALSE(rig.player().is_paused());
  rig.settle();
  EXPECT_FALSE(rig.fake().is_paused());
  EXPECT_EQ(rig.fake().count("restart"), 1);
  rig.play_out();
  EXPECT_EQ(rig.fake().played(), data);
  EXPECT_TRUE(rig.player().is_finished());
}

TEST(PlayerPCM, ARateChangeMidStreamReopensTheDeviceWithoutLosingData) {
  PlayerRig rig;
  const std::string first = counting_samples(2 * 10000);
  const std::string second = counting_samples(2 * 5000, 999);
  rig.source.add(pcm(first, 2, 16, 44100));
  rig.source.add(pcm(second, 2, 16, 22050));
  rig.player().play();
  rig.settle();
  // The first device holds exactly the first rate's data; its last buffer is short.
  while (rig.fake().format().rate == 44100 && rig.fake().complete_one()) {
    rig.settle();
    if (rig.fake().count("close") == 1) {
      EXPECT_FALSE(rig.player().is_finished()) << "the stream goes on at the new rate";
    }
  }
  EXPECT_EQ(rig.fake().played(), first);
  rig.play_out();
  EXPECT_EQ(rig.fake().played(), first + second);
  const std::vector<std::string> events = rig.fake().events();
  EXPECT_EQ(events.front(), "open 2 44100 16");
  EXPECT_NE(std::find(events.begin(), events.end(), "open 2 22050 16"), events.end());
  EXPECT_EQ(rig.fake().count("close"), 2);
  EXPECT_TRUE(rig.player().is_finished());
}

// stop then play for the next file before the player thread handled the stop: holding the
// player's lock keeps the thread from handling anything meanwhile.
TEST(PlayerPCM, StopThenPlayBeforeTheStopWasHandledStartsTheNextFileCleanly) {
  PlayerRig rig;
  rig.source.add(pcm(counting_samples(2 * 100000), 2, 16, 44100));
  rig.player().play();
  rig.settle();
  rig.fake().complete_one();
  rig.settle();
  const std::size_t played_old = rig.fake().played().size();

  const std::string next = counting_samples(2 * 20000, 5);
  ScriptedSource fresh;
  fresh.add(pcm(next, 2, 16, 44100));
  {
    liba::Lock hold(rig.player().lock);
    rig.player().stop();
    audio::connect<PCMData>(&fresh, &rig.player());
    rig.player().play();
  }
  rig.settle();
  EXPECT_EQ(rig.fake().count("reset"), 1);   // the old device's sound is dropped
  EXPECT_EQ(rig.fake().count("close"), 1);   // and it is closed before the new one opens
  EXPECT_EQ(rig.fake().count("open"), 2);
  EXPECT_TRUE(rig.fake().is_open());
  rig.play_out();
  EXPECT_EQ(rig.fake().played().substr(played_old), next);
  EXPECT_TRUE(rig.player().is_finished());
  EXPECT_TRUE(rig.no_fault());
}

// The same while the old device is still draining the end of its file.
TEST(PlayerPCM, StopThenPlayWhileDrainingClosesTheOldDeviceFirst) {
  PlayerRig rig;
  rig.source.add(pcm(counting_samples(2 * 20000), 2, 16, 44100));  // under three buffers
  rig.player().play();
  rig.settle();
  EXPECT_EQ(rig.fake().queued(), 3u);  // draining: nothing more to pull
  const std::string next = counting_samples(2 * 3000, 11);
  ScriptedSource fresh;
  fresh.add(pcm(next, 2, 16, 44100));
  {
    liba::Lock hold(rig.player().lock);
    rig.player().stop();
    audio::connect<PCMData>(&fresh, &rig.player());
    rig.player().play();
  }
  rig.settle();
  EXPECT_EQ(rig.fake().count("close"), 1);
  EXPECT_EQ(rig.fake().count("open"), 2);
  rig.play_out();
  EXPECT_EQ(rig.fake().played(), next);
  EXPECT_TRUE(rig.player().is_finished());
}

// The GUI's stop and play of the next file land while notices of the old device wait in
// the player's queue ahead of them: posted from another thread, as the sound device posts
// them, after the player thread last looked. Holding the player's lock keeps the thread
// from handling any of them until the requests are in. No such notice may touch the next
// file: it plays whole, and it is not reported finished before its end.
TEST(PlayerPCM, NoticesOfTheOldDeviceQueuedBeforeStopAndPlayLeaveTheNextFileAlone) {
  struct Case {
    const char* name;
    int old_frames;
    bool drained;  // the old device has handled its last buffer and closed
  };
  for (const Case& c : {Case{"the close of a device that drained", 1000, true},
                        Case{"the done notice of the last buffer", 1000, false},
                        Case{"a done notice while the old file plays", 100000, false}}) {
    SCOPED_TRACE(c.name);
    PlayerRig rig;
    rig.source.add(pcm(counting_samples(2 * static_cast<std::size_t>(c.old_frames)), 2, 16, 44100));
    rig.player().play();
    rig.settle();
    rig.fake().hold_notices(true);
    ASSERT_TRUE(rig.fake().complete_one());
    if (c.drained) {
      ASSERT_EQ(rig.fake().post_held(), 1);  // the done notice
      rig.settle();
      ASSERT_FALSE(rig.fake().is_open());   // its close notice is held
    }
    rig.fake().hold_notices(false);
    const std::size_t played_old = rig.fake().played().size();

    const std::string next = counting_samples(2 * 20000, 5);
    ScriptedSource fresh;
    fresh.add(pcm(next, 2, 16, 44100));
    {
      liba::Lock hold(rig.player().lock);
      ASSERT_EQ(rig.fake().post_held(), 1);
      rig.player().stop();
      audio::connect<PCMData>(&fresh, &rig.player());
      rig.player().play();
    }
    rig.settle();
    EXPECT_FALSE(rig.player().is_finished());
    EXPECT_TRUE(rig.fake().is_open());
    rig.play_out();
    EXPECT_EQ(rig.fake().played().substr(played_old), next);
    EXPECT_TRUE(rig.player().is_finished());
    EXPECT_TRUE(rig.no_fault());
  }
}

TEST(PlayerPCM, ARefusedBufferCountsAsPlayedSoTheDrainCompletes) {
  PlayerRig rig;
  rig.fake().refuse_writes(1);
  const std::string data = counting_samples(2 * 1000);
  rig.source.add(pcm(data, 2, 16, 44100));
  rig.player().play();
  rig.settle();
  EXPECT_EQ(rig.fake().count("refused"), 1);
  EXPECT_TRUE(rig.player().is_finished());
  EXPECT_FALSE(rig.fake().is_open());

  // Refused in the middle of a longer file: the others still play, and it ends.
  PlayerRig long_rig;
  const std::string more = counting_samples(2 * 100000);
  long_rig.source.add(pcm(more, 2, 16, 44100));
  long_rig.player().play();
  long_rig.settle();
  long_rig.fake().refuse_writes(1);  // the refill after the next played buffer
  long_rig.fake().complete_one();
  long_rig.play_out();
  EXPECT_EQ(long_rig.fake().count("refused"), 1);
  // The seventh buffer, the one refilled after the first was played, is missing.
  EXPECT_EQ(long_rig.fake().played(), more.substr(0, 6 * 35280) + more.substr(7 * 35280));
  EXPECT_EQ(long_rig.player().frames_played(), 100000 - 8820);
  EXPECT_TRUE(long_rig.player().is_finished());
}

TEST(PlayerPCM, ADeviceThatDoesNotOpenEndsTheFile) {
  PlayerRig rig;
  rig.fake().set_open_fails(true);
  rig.source.add(pcm(counting_samples(2 * 1000), 2, 16, 44100));
  rig.player().play();
  rig.settle();
  EXPECT_TRUE(rig.player().is_finished());
  EXPECT_EQ(rig.fake().count("write"), 0);

  // The next file gets a device again.
  rig.fake().set_open_fails(false);
  const std::string next = counting_samples(2 * 1000, 3);
  ScriptedSource fresh;
  fresh.add(pcm(next, 2, 16, 44100));
  rig.player().stop();
  audio::connect<PCMData>(&fresh, &rig.player());
  rig.player().play();
  rig.play_out();
  EXPECT_EQ(rig.fake().played(), next);
  EXPECT_TRUE(rig.player().is_finished());
}

TEST(PlayerPCM, FormatsNoDeviceCanTakeEndTheFileToo) {
  struct Case {
    const char* name;
    int channels, bits, rate;
  };
  for (const Case& c : {Case{"zero channels", 0, 16, 44100}, Case{"zero bits", 2, 0, 44100},
                        Case{"a rate too low for one frame per buffer", 2, 16, 4},
                        Case{"a rate of 2^31 - 1", 2, 16, 0x7FFFFFFF}, Case{"a negative rate", 2, 16, -1}}) {
    SCOPED_TRACE(c.name);
    PlayerRig rig;
    rig.source.add(pcm(std::string(4000, '\x01'), c.channels, c.bits, c.rate));
    rig.player().play();
    rig.settle();
    EXPECT_TRUE(rig.player().is_finished());
    EXPECT_EQ(rig.fake().count("write"), 0);
  }
}

TEST(PlayerPCM, AnUnconnectedPlayerFinishesAtOnce) {
  PlayerRig rig;
  audio::connect<PCMData>(&rig.source, nullptr);
  rig.player().play();
  rig.settle();
  EXPECT_TRUE(rig.player().is_finished());
  EXPECT_EQ(rig.fake().count("open"), 0);
}

TEST(PlayerPCM, VolumeIsClampedAndReachesTheDeviceInBothHalves) {
  PlayerRig rig;
  EXPECT_EQ(rig.player().volume(), 1.0);
  rig.player().set_volume(0.5);  // no device yet: stored only
  EXPECT_EQ(rig.fake().count("volume"), 0);
  rig.source.add(pcm(counting_samples(2 * 100000), 2, 16, 44100));
  rig.player().play();
  rig.settle();
  EXPECT_EQ(rig.fake().volume(), 0x7FFF7FFFu);  // applied when the device opens
  rig.player().set_volume(1.7);
  EXPECT_EQ(rig.player().volume(), 1.0);  // at once; the device hears of it on the player thread
  rig.settle();
  EXPECT_EQ(rig.fake().volume(), 0xFFFFFFFFu);
  rig.player().set_volume(-1);
  EXPECT_EQ(rig.player().volume(), 0.0);
  rig.settle();
  EXPECT_EQ(rig.fake().volume(), 0u);
}

TEST(PlayerPCM, LevelsArePeaksOfTheLastPlayedBuffer) {
  struct Case {
    const char* name;
    int channels, bits;
    std::string frame;  // repeated to fill the stream
    double left, right;
  };
  std::string stereo16;
  test::put_u16(stereo16, 0x4000);  // 16384
  test::put_u16(stereo16, 0x8000);  // -32768
  std::string mono16;
  test::put_u16(mono16, static_cast<std::uint16_t>(-8192));
  const std::vector<Case> cases = {
      {"16-bit stereo", 2, 16, stereo16, 0.5, 1.0},
      {"16-bit mono", 1, 16, mono16, 0.25, 0.25},
      {"8-bit stereo", 2, 8, std::string("\x00\xC0", 2), 1.0, 0.5},  // |0-128|, |192-128|
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerRig rig;
    std::string data;
    for (int i = 0; i < 3000; ++i) data += c.frame;
    rig.source.add(pcm(data, c.channels, c.bits, 8000));
    rig.player().play();
    rig.settle();
    EXPECT_EQ(rig.player().level(0), 0.0);
    rig.fake().complete_one();
    rig.settle();
    EXPECT_DOUBLE_EQ(rig.player().level(0), c.left);
    EXPECT_DOUBLE_EQ(rig.player().level(1), c.right);
    EXPECT_DOUBLE_EQ(rig.player().level(-3), c.left);
    EXPECT_DOUBLE_EQ(rig.player().level(5), c.right);
  }
}

}  // namespace
