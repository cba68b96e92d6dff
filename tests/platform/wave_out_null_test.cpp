// The null and wav outputs (both play each buffer the moment it is written), and the
// fallback that puts the null output behind the sound device. Their notices are posted
// from within the calls, so the queue can be read at once.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/wave_out/null/wave_out_null.h"
#include "platform/wave_out/wav/wave_out_wav.h"
#include "platform/wave_out/wave_out.h"
#include "tests/support/test_support.h"

namespace wave_out_null_test {

using namespace platform;

WaveFormat stereo16(int rate = 44100) { return WaveFormat::pcm(2, rate, 16); }

std::vector<Message> drain(ThreadQueue& q) {
  std::vector<Message> out;
  Message m;
  while (q.poll(m)) out.push_back(m);
  return out;
}

struct Buffer {
  explicit Buffer(std::string bytes) : memory(std::move(bytes)) {
    header.data = reinterpret_cast<std::uint8_t*>(memory.data());
    header.length = static_cast<std::uint32_t>(memory.size());
  }
  std::string memory;
  WaveHeader header;
};

TEST(WaveOutNull, ReturnsBuffersAtOnceInOrderAndHoldsThemWhilePaused) {
  WaveOutNull out;
  ThreadQueue q;
  const WaveDevice d = out.open(stereo16(), q);
  ASSERT_NE(d, 0u);
  auto m = drain(q);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].id, wom::open);
  EXPECT_EQ(m[0].wparam, d);

  Buffer a("aaaa"), b("bbbb"), c("cccc");
  EXPECT_FALSE(out.write(a.header));  // not prepared
  for (Buffer* x : {&a, &b, &c}) out.prepare(x->header);
  EXPECT_TRUE(out.write(a.header));
  out.pause();
  EXPECT_TRUE(out.write(b.header));
  EXPECT_TRUE(out.write(c.header));
  m = drain(q);
  ASSERT_EQ(m.size(), 1u);  // b and c wait for restart
  EXPECT_EQ(m[0].id, wom::done);
  EXPECT_EQ(m[0].wparam, d);
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(m[0].lparam), &a.header);
  EXPECT_EQ(a.header.played, 4u);
  out.restart();
  m = drain(q);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(m[0].lparam), &b.header);
  EXPECT_EQ(reinterpret_cast<WaveHeader*>(m[1].lparam), &c.header);

  out.pause();
  out.write(a.header);
  out.reset();  // returns what was held, unplayed
  m = drain(q);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].id, wom::done);
  EXPECT_EQ(a.header.played, 0u);

  out.close();
  m = drain(q);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].id, wom::close);
  EXPECT_EQ(m[0].wparam, d);
  out.close();  // closing twice does nothing
  EXPECT_TRUE(drain(q).empty());
  EXPECT_FALSE(out.write(a.header));  // no device

  const WaveDevice again = out.open(stereo16(), q);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, d);  // never the same handle twice
}

TEST(WaveOutNull, OneDeviceAtATimeAndOnlyFormatsWithAFrame) {
  WaveOutNull out;
  ThreadQueue q;
  ASSERT_NE(out.open(stereo16(), q), 0u);
  EXPECT_EQ(out.open(stereo16(), q), 0u);
  EXPECT_EQ(out.last_error(), WaveOpenError::device);
  out.close();
  WaveFormat bad = stereo16();
  bad.block_align = 0;
  EXPECT_EQ(out.open(bad, q), 0u);
  EXPECT_EQ(out.last_error(), WaveOpenError::format);
  EXPECT_NE(out.take_warning().find("block align 0"), std::string::npos);
  EXPECT_NE(out.open(WaveFormat::pcm(2, 44100, 24), q), 0u);
}

TEST(WaveOutWav, WritesWhatIsPlayedToOneWavFile) {
  test::TempDir dir;
  const std::string path = dir.file("out.wav");
  {
    WaveOutWav out(path);
    ThreadQueue q;
    Buffer a(std::string("\x01\x00\x02\x00", 4)), b(std::string("\x03\x00\x04\x00", 4));
    out.open(stereo16(8000), q);
    out.prepare(a.header);
    out.write(a.header);
    out.close();
    // A second device of the same format continues the file; another format is refused.
    EXPECT_NE(out.open(stereo16(8000), q), 0u);
    out.set_volume(0x80008000);  // about half in both channels
    out.prepare(b.header);
    out.write(b.header);
    out.close();
    EXPECT_EQ(out.open(stereo16(44100), q), 0u);
    EXPECT_EQ(out.last_error(), WaveOpenError::format);
  }
  const std::string f = test::read_file(path);
  ASSERT_EQ(f.size(), 44u + 8u);
  // The header of 16-bit stereo at 8000 Hz holding 8 bytes of samples.
  EXPECT_EQ(f.substr(0, 44), "RIFF" + test::u32(44) + "WAVEfmt " + test::u32(16) + test::u16(1) + test::u16(2) +
                                 test::u32(8000) + test::u32(32000) + test::u16(4) + test::u16(16) + "data" +
                                 test::u32(8));
  // 3 * 0x8000 / 0xFFFF and 4 * 0x8000 / 0xFFFF, truncated.
  EXPECT_EQ(f.substr(44), std::string("\x01\x00\x02\x00\x01\x00\x02\x00", 8));
}

// 24-bit samples are written as they come, three bytes each, scaled by the volume.
TEST(WaveOutWav, Writes24BitSamples) {
  test::TempDir dir;
  const std::string path = dir.file("out.wav");
  const WaveFormat f = WaveFormat::pcm(1, 8000, 24);
  {
    WaveOutWav out(path);
    ThreadQueue q;
    Buffer a(std::string("\x56\x34\x12\xAA\xCB\xED", 6)), b(std::string("\x00\x00\x40", 3));
    ASSERT_NE(out.open(f, q), 0u);
    out.prepare(a.header);
    out.write(a.header);
    out.set_volume(0x80008000);
    out.prepare(b.header);
    out.write(b.header);
    out.close();
  }
  const std::string file = test::read_file(path);
  ASSERT_EQ(file.size(), 44u + 9u);
  EXPECT_EQ(file.substr(20, 16), test::u16(1) + test::u16(1) + test::u32(8000) + test::u32(24000) + test::u16(3) +
                                     test::u16(24));
  // 0x400000 * 0x8000 / 0xFFFF = 0x200020.
  EXPECT_EQ(file.substr(44), std::string("\x56\x34\x12\xAA\xCB\xED\x20\x00\x20", 9));
}

// A refused open says why, in one line naming the file.
TEST(WaveOutWav, ARefusedOpenSaysWhy) {
  test::TempDir dir;
  ThreadQueue q;
  WaveOutWav unwritable("/nonexistent-folder/out.wav");
  EXPECT_EQ(unwritable.open(stereo16(), q), 0u);
  EXPECT_EQ(unwritable.last_error(), WaveOpenError::device);
  std::string why = unwritable.take_warning();
  EXPECT_NE(why.find("/nonexistent-folder/out.wav"), std::string::npos) << why;
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  EXPECT_TRUE(unwritable.take_warning().empty());

  WaveOutWav out(dir.file("out.wav"));
  ASSERT_NE(out.open(stereo16(8000), q), 0u);
  out.close();
  EXPECT_EQ(out.open(stereo16(44100), q), 0u);
  EXPECT_EQ(out.last_error(), WaveOpenError::format);
  why = out.take_warning();
  EXPECT_NE(why.find("out.wav"), std::string::npos) << why;
  EXPECT_NE(why.find("8000 Hz"), std::string::npos) << why;
  EXPECT_NE(why.find("44100 Hz"), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

TEST(WaveOutChoice, NamesChooseTheBackend) {
  test::TempDir dir;
  ThreadQueue q;
  auto wav = make_wave_out("wav:" + dir.file("x.wav"));
  ASSERT_NE(wav->open(stereo16(), q), 0u);
  wav->close();
  EXPECT_TRUE(test::file_exists(dir.file("x.wav")));
  auto null = make_wave_out("null");
  EXPECT_NE(null->open(stereo16(), q), 0u);
}

TEST(WaveOutChoice, TheSoundDeviceFallsBackToNullWithOneWarning) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  auto out = make_wave_out("sdl");
  ThreadQueue q;
  const WaveDevice d = out->open(stereo16(), q);
  EXPECT_NE(d, 0u);
  const std::string warning = out->take_warning();
  EXPECT_NE(warning.find("null output"), std::string::npos) << warning;
  EXPECT_TRUE(out->take_warning().empty());
  // The null output serves from now on, without another warning.
  Buffer a("abcd");
  out->prepare(a.header);
  EXPECT_TRUE(out->write(a.header));
  out->close();
  EXPECT_NE(out->open(stereo16(), q), 0u);
  EXPECT_TRUE(out->take_warning().empty());
}

}  // namespace
