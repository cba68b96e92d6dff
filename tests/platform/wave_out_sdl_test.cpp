// The SDL output on SDL's own test drivers: "dummy" plays in real time into nothing,
// "disk" writes what it plays to a file. The notices come from SDL's audio thread; the
// test waits for them on the queue.
#include "platform/wave_out/sdl/wave_out_sdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/wave_out/gain.h"
#include "tests/support/test_support.h"

namespace wave_out_sdl_test {

using namespace platform;

WaveFormat stereo16() { return WaveFormat::pcm(2, 44100, 16); }

struct Buffer {
  explicit Buffer(std::size_t frames, int value = 0) : memory(frames * 2, static_cast<std::int16_t>(value)) {
    header.data = reinterpret_cast<std::uint8_t*>(memory.data());
    header.length = static_cast<std::uint32_t>(frames * 4);
  }
  std::vector<std::int16_t> memory;
  WaveHeader header;
};

TEST(WaveOutSdl, PlaysBuffersInOrderWithOneDoneNoticeEach) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  WaveOutSdl out;
  ThreadQueue q;
  const WaveDevice d = out.open(stereo16(), q);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(q.wait().id, wom::open);
  std::vector<std::unique_ptr<Buffer>> buffers;
  for (std::size_t frames : {441u, 1u, 0u, 2000u}) {  // 10 ms, one frame, empty, 45 ms
    buffers.push_back(std::make_unique<Buffer>(frames));
    out.prepare(buffers.back()->header);
    ASSERT_TRUE(out.write(buffers.back()->header));
  }
  for (auto& b : buffers) {
    Message m = q.wait();
    EXPECT_EQ(m.id, wom::done);
    EXPECT_EQ(m.wparam, d);
    EXPECT_EQ(reinterpret_cast<WaveHeader*>(m.lparam), &b->header);
    EXPECT_EQ(b->header.played, b->header.length);
  }
  out.close();
  Message m = q.wait();
  EXPECT_EQ(m.id, wom::close);
  EXPECT_EQ(q.size(), 0u);
}

TEST(WaveOutSdl, ResetReturnsEveryQueuedBufferAtOnceAndPauseHoldsThem) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  WaveOutSdl out;
  ThreadQueue q;
  ASSERT_NE(out.open(stereo16(), q), 0u);
  q.wait();
  out.pause();
  std::vector<std::unique_ptr<Buffer>> buffers;
  for (int i = 0; i < 6; ++i) {
    buffers.push_back(std::make_unique<Buffer>(8820));  // 200 ms each
    out.prepare(buffers.back()->header);
    out.write(buffers.back()->header);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // several callback periods
  EXPECT_EQ(q.size(), 0u) << "nothing is played while paused";
  out.reset();
  ASSERT_EQ(q.size(), 6u);  // all posted before reset returned
  for (auto& b : buffers) {
    EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &b->header);
    EXPECT_EQ(b->header.played, 0u);
  }

  out.restart();
  Buffer after(100);
  out.prepare(after.header);
  out.write(after.header);
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &after.header);
  out.close();
}

// A buffer cut short by reset reports the part that was played. One frame first, so the
// callback that finishes it goes on into the long one before reset can take the device.
TEST(WaveOutSdl, ResetReportsHowMuchOfTheBufferInPlayWasPlayed) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  WaveOutSdl out;
  ThreadQueue q;
  ASSERT_NE(out.open(stereo16(), q), 0u);
  q.wait();
  Buffer first(1), in_play(88200), waiting(100);  // the one in play lasts 2 s
  for (Buffer* b : {&first, &in_play, &waiting}) {
    out.prepare(b->header);
    out.write(b->header);
  }
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &first.header);
  out.reset();
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &in_play.header);
  EXPECT_GT(in_play.header.played, 0u);
  EXPECT_LT(in_play.header.played, in_play.header.length);
  EXPECT_EQ(in_play.header.played % 4, 0u);  // whole frames
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &waiting.header);
  EXPECT_EQ(waiting.header.played, 0u);
  out.close();
}

// Every refusal says why, for the log and the tools.
TEST(WaveOutSdl, RefusesFormatsItCannotPlayAndSaysWhy) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  struct Case {
    const char* name;
    int channels, rate, bits, block_align;
    const char* reason;
  };
  const Case cases[] = {
      {"12 bits", 2, 44100, 12, 3, "12-bit"},
      {"64 bits", 1, 44100, 64, 8, "64-bit"},
      {"9 channels", 9, 44100, 16, 18, "9 channels"},
      {"rate 2^31 - 1", 2, 0x7FFFFFFF, 16, 4, "2147483647 Hz"},
      {"block align not a frame", 2, 44100, 24, 8, "block align 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveOutSdl out;
    ThreadQueue q;
    WaveFormat f;
    f.channels = c.channels;
    f.rate = c.rate;
    f.bits = c.bits;
    f.block_align = c.block_align;
    // In 64 bits: the absurd rate times the frame size overflows an int.
    f.avg_bytes_per_sec = static_cast<int>(std::min<std::int64_t>(std::int64_t{c.rate} * c.block_align, INT32_MAX));
    EXPECT_EQ(out.open(f, q), 0u);
    EXPECT_EQ(out.last_error(), WaveOpenError::format);
    const std::string why = out.take_warning();
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_EQ(q.size(), 0u);
  }
}

// 24-bit samples reach the device as 32-bit ones with the sample in the top three bytes;
// the gain scales the widened sample, and the notices count the buffer's own bytes.
TEST(WaveOutSdl, Plays24BitSamplesWidenedTo32Bits) {
  test::TempDir dir;
  test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  test::ScopedEnv file("SDL_DISKAUDIOFILE", dir.file("out.raw"));
  test::ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
  const WaveFormat f = WaveFormat::pcm(2, 8000, 24);
  // Left 0x123456, right -0x123456 (0xEDCBAA), in three little-endian bytes each.
  std::string frame = std::string("\x56\x34\x12\xAA\xCB\xED", 6);
  std::string frames;
  for (int i = 0; i < 1000; ++i) frames += frame;
  WaveHeader h;
  h.data = reinterpret_cast<std::uint8_t*>(frames.data());
  h.length = static_cast<std::uint32_t>(frames.size());
  {
    WaveOutSdl out;
    ThreadQueue q;
    ASSERT_NE(out.open(f, q), 0u) << out.take_warning();
    q.wait();
    out.set_volume(0xFFFF4000);  // left a quarter, right full
    out.prepare(h);
    out.write(h);
    Message m = q.wait();
    EXPECT_EQ(m.id, wom::done);
    EXPECT_EQ(h.played, h.length);
    out.close();
  }
  EXPECT_EQ(frames.substr(0, 6), frame) << "the buffer lent to the device is left as it was";
  const std::string raw = test::read_file(dir.file("out.raw"));
  const std::int32_t left = static_cast<std::int32_t>(std::int64_t{0x12345600} * 0x4000 / 0xFFFF);
  const std::int32_t right = -0x12345600;
  std::string wide(8, '\0');
  std::memcpy(wide.data(), &left, 4);
  std::memcpy(wide.data() + 4, &right, 4);
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += wide;
  EXPECT_NE(raw.find(expected), std::string::npos) << raw.size() << " bytes written";
}

// A reset in the middle of a 24-bit buffer reports whole frames of the buffer's own size.
TEST(WaveOutSdl, ResetIn24BitCountsTheBuffersOwnBytes) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const WaveFormat f = WaveFormat::pcm(2, 44100, 24);
  WaveOutSdl out;
  ThreadQueue q;
  ASSERT_NE(out.open(f, q), 0u);
  q.wait();
  std::string first(6, '\x01'), in_play(6 * 88200, '\x01');  // the one in play lasts 2 s
  WaveHeader a, b;
  a.data = reinterpret_cast<std::uint8_t*>(first.data());
  a.length = 6;
  b.data = reinterpret_cast<std::uint8_t*>(in_play.data());
  b.length = static_cast<std::uint32_t>(in_play.size());
  for (WaveHeader* h : {&a, &b}) {
    out.prepare(*h);
    out.write(*h);
  }
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &a);
  out.reset();
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(q.wait().lparam), &b);
  EXPECT_GT(b.played, 0u);
  EXPECT_LT(b.played, b.length);
  EXPECT_EQ(b.played % 6, 0u);
  out.close();
}

TEST(WaveOutSdl, VolumeIsAGainOnThePlayedSamples) {
  test::TempDir dir;
  test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  test::ScopedEnv file("SDL_DISKAUDIOFILE", dir.file("out.raw"));
  test::ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
  {
    WaveOutSdl out;
    ThreadQueue q;
    ASSERT_NE(out.open(stereo16(), q), 0u);
    q.wait();
    out.set_volume(0xFFFF4000);  // left a quarter, right full
    Buffer b(1000, 20000);
    out.prepare(b.header);
    out.write(b.header);
    q.wait();
    out.close();
  }
  const std::string raw = test::read_file(dir.file("out.raw"));
  std::string frame(4, '\0');
  const std::int16_t left = static_cast<std::int16_t>(20000 * 0x4000 / 0xFFFF), right = 20000;
  std::memcpy(frame.data(), &left, 2);
  std::memcpy(frame.data() + 2, &right, 2);
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += frame;
  EXPECT_NE(raw.find(expected), std::string::npos);
}

TEST(WaveOutGain, ScalesEachChannelByItsHalf) {
  WaveFormat f = stereo16();
  std::int16_t s16[4] = {1000, 1000, -32768, 32767};
  apply_gain(reinterpret_cast<std::uint8_t*>(s16), sizeof s16, f, 0x0000FFFF);  // left full, right silent
  EXPECT_EQ(s16[0], 1000);
  EXPECT_EQ(s16[1], 0);
  EXPECT_EQ(s16[2], -32768);
  EXPECT_EQ(s16[3], 0);
  std::int16_t unity[2] = {-5, 7};
  apply_gain(reinterpret_cast<std::uint8_t*>(unity), sizeof unity, f, 0xFFFFFFFF);
  EXPECT_EQ(unity[0], -5);
  EXPECT_EQ(unity[1], 7);
  f.channels = 1;
  f.bits = 8;
  std::uint8_t s8[3] = {0, 128, 255};
  apply_gain(s8, sizeof s8, f, 0x80008000);
  EXPECT_EQ(s8[0], 128 - 64);
  EXPECT_EQ(s8[1], 128);
  EXPECT_EQ(s8[2], 128 + 63);
}

// 24-bit samples are three little-endian bytes, signed: scaled as such, with the bytes
// beyond the last whole sample left alone.
TEST(WaveOutGain, Scales24BitSamples) {
  const WaveFormat f = WaveFormat::pcm(2, 44100, 24);
  // Left 0x7FFFFF, right -0x800000, left -2, right 0x010000, then two stray bytes.
  std::uint8_t s24[14] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFE, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x55, 0x66};
  apply_gain(s24, sizeof s24, f, 0x80000000);  // left silent, right about half
  const auto sample = [&](int i) {
    std::int32_t v = s24[3 * i] | s24[3 * i + 1] << 8 | s24[3 * i + 2] << 16;
    return v >= 0x800000 ? v - 0x1000000 : v;
  };
  EXPECT_EQ(sample(0), 0);
  EXPECT_EQ(sample(1), static_cast<std::int32_t>(std::int64_t{-0x800000} * 0x8000 / 0xFFFF));
  EXPECT_EQ(sample(2), 0);
  EXPECT_EQ(sample(3), static_cast<std::int32_t>(std::int64_t{0x010000} * 0x8000 / 0xFFFF));
  EXPECT_EQ(s24[12], 0x55);
  EXPECT_EQ(s24[13], 0x66);
}

}  // namespace
