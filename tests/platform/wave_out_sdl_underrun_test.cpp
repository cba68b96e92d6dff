// The SDL output's underrun count, on SDL's dummy driver (real time, no sound card): a
// gap between buffers counts, the end of a stream and a stop do not.
#include "platform/wave_out/sdl/wave_out_sdl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace wave_out_sdl_underrun_test {

using namespace std::chrono_literals;

struct SilentBuffer {
  explicit SilentBuffer(std::size_t frames) : memory(frames * 4, 0) {
    header.data = memory.data();
    header.length = static_cast<std::uint32_t>(memory.size());
  }
  std::vector<std::uint8_t> memory;
  platform::WaveHeader header;
};

class WaveOutSdlUnderruns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(out.open(platform::WaveFormat::pcm(2, 44100, 16), notices), 0u);
    ASSERT_EQ(notices.wait().id, platform::wom::open);
  }
  // Writes a buffer of `ms` milliseconds.
  void write(int ms) {
    buffers.push_back(std::make_unique<SilentBuffer>(static_cast<std::size_t>(44100 * ms / 1000)));
    out.prepare(buffers.back()->header);
    ASSERT_TRUE(out.write(buffers.back()->header));
  }
  // Waits for the done notices of every buffer written so far.
  void wait_played() {
    while (done < buffers.size()) {
      if (notices.wait().id == platform::wom::done) ++done;
    }
  }

  test::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  platform::WaveOutSdl out;
  platform::ThreadQueue notices;
  std::vector<std::unique_ptr<SilentBuffer>> buffers;
  std::size_t done = 0;
};

TEST_F(WaveOutSdlUnderruns, BuffersQueuedAheadThenTheEndOfTheStreamCountNone) {
  std::this_thread::sleep_for(250ms);  // callbacks before the first buffer are no gap
  for (int i = 0; i < 6; ++i) write(200);
  wait_played();
  std::this_thread::sleep_for(250ms);  // callbacks after the last one are the stream's end
  out.close();
  EXPECT_EQ(out.underruns(), 0u);
  EXPECT_EQ(out.take_warning(), "");
}

TEST_F(WaveOutSdlUnderruns, AGapBeforeTheNextBufferCountsAndIsReportedAtTheClose) {
  write(100);
  wait_played();
  std::this_thread::sleep_for(400ms);  // four callbacks or so find nothing queued
  write(100);
  wait_played();
  const std::uint64_t counted = out.underruns();
  EXPECT_GE(counted, 2u);
  EXPECT_LE(counted, 8u);
  out.close();
  EXPECT_NE(out.take_warning().find(std::to_string(counted) + " underruns"), std::string::npos);
}

TEST_F(WaveOutSdlUnderruns, AStopIsNoGap) {
  write(100);
  wait_played();
  std::this_thread::sleep_for(300ms);
  out.reset();  // the stream stopped; what follows is another one
  std::this_thread::sleep_for(200ms);
  write(100);
  wait_played();
  out.close();
  EXPECT_EQ(out.underruns(), 0u);
}

}  // namespace wave_out_sdl_underrun_test
