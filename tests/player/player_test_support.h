#pragma once
// Pieces shared by the tests of the player controller and the main form: a music folder
// of short WAV files whose samples count up (so where playback started shows in what was
// played), the fake sound output's drain, and a launcher that records what it was asked
// to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/player_pcm.h"
#include "foundation/paths.h"
#include "platform/launcher/launcher.h"
#include "platform/wave_out/fake/wave_out_fake.h"
#include "tests/audio/audio_test_util.h"
#include "tests/support/test_support.h"

namespace playertest {

// Mono 16-bit PCM at this rate: 16,000 bytes a second, 3,200 a 0.2 s buffer.
constexpr int rate = 8000;
constexpr int bytes_per_second = rate * 2;
constexpr std::size_t header_bytes = 44;

inline std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// A folder of songs: song("sub/b.wav", 2.0) writes a WAV of 2 s whose samples count up
// from a start of their own (different for each song written).
class MusicFolder {
 public:
  std::u16string song(const std::string& relative, double seconds = 3.0) {
    const std::filesystem::path path(dir_.file(relative));
    std::filesystem::create_directories(path.parent_path());
    audio_test::WavSpec spec;
    spec.channels = 1;
    spec.rate = rate;
    spec.avg_bytes = bytes_per_second;
    spec.block_align = 2;
    const auto samples = static_cast<std::size_t>(seconds * rate);
    test::write_file(path.string(), audio_test::make_wav(spec, audio_test::counting_samples(samples, next_first_)));
    next_first_ += 1000;
    return dir_.wide(relative);
  }
  // A file that no reader accepts.
  std::u16string junk(const std::string& relative) {
    test::write_file(dir_.file(relative), std::string(4000, 'x'));
    return dir_.wide(relative);
  }
  std::u16string folder(const std::string& relative = "") {
    std::filesystem::create_directories(dir_.file(relative));
    return os::strip_trailing_separator(dir_.wide(relative));
  }
  // The PCM bytes of a song from a byte offset of its data on.
  std::string data_from(const std::string& relative, std::size_t offset, std::size_t count) const {
    return test::read_file(dir_.file(relative)).substr(header_bytes + offset, count);
  }
  void remove(const std::string& relative) { std::filesystem::remove_all(dir_.file(relative)); }
  const test::TempDir& dir() const { return dir_; }

 private:
  test::TempDir dir_;
  int next_first_ = 0;
};

// Lets the fake output play everything queued, buffer by buffer, until the player has
// nothing more to give (the end of the file, or a paused device).
inline void play_out(audio::PlayerPCM& player, platform::WaveOutFake& output) {
  for (int i = 0; i < 10000; ++i) {
    player.wait_until_idle();
    if (!output.complete_one()) break;
  }
  player.wait_until_idle();
}

// Plays the first queued buffer and returns what it held.
inline std::string first_buffer(audio::PlayerPCM& player, platform::WaveOutFake& output) {
  player.wait_until_idle();
  const std::size_t before = output.played().size();
  if (!output.complete_one()) return {};
  player.wait_until_idle();
  return output.played().substr(before);
}

class FakeLauncher final : public platform::Launcher {
 public:
  bool open(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace playertest
