// The two readers that decode themselves: Ogg Vorbis over Tremor and Musepack (stream
// versions 7 and 8) over libmpcdec. Opening, measuring, pulling, seeking, conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/decoder_mpc.h"
#include "audio/decoder_vorbis.h"
#include "tests/audio/codec_test_util.h"

namespace vorbis_mpc_test {

using audio::DecoderMPC;
using audio::DecoderVorbis;
using audio::PCMData;
using codec_test::fixture;
using codec_test::wide;

std::string vorbis_fixture(const std::string& name) { return test::fixture("audio/vorbis/" + name); }

TEST(Vorbis, OpensAndMeasuresAFile) {
  DecoderVorbis d(wide(fixture("vorbis_44k_stereo.ogg")));
  ASSERT_TRUE(d.is_valid());
  EXPECT_EQ(d.channels(), 2);
  EXPECT_EQ(d.sample_rate(), 44100);
  EXPECT_EQ(d.bits_per_sample(), 16);
  EXPECT_GT(d.bitrate(), 32000);
  EXPECT_EQ(d.length(), 88200);
  EXPECT_DOUBLE_EQ(d.length_seconds(), 2.0);
  EXPECT_EQ(d.to_position(2.0), 88200);
  EXPECT_EQ(d.position(), 0);
  EXPECT_FALSE(d.at_end());
}

TEST(Vorbis, PullsAtMost8192FramesAndEndsExactlyAtTheLength) {
  DecoderVorbis d(wide(fixture("vorbis_44k_stereo.ogg")));
  std::int64_t frames = 0;
  for (int guard = 0; guard < 10000; ++guard) {
    PCMData b;
    d.get(b, 16384);
    if (b.data.empty()) break;
    EXPECT_LE(b.frames(), 8192);
    EXPECT_EQ(b.channels, 2);
    EXPECT_EQ(b.bits_per_sample, 16);
    frames += b.frames();
    EXPECT_EQ(d.position(), frames);
  }
  EXPECT_EQ(frames, 88200);
  EXPECT_TRUE(d.at_end());
}

TEST(Vorbis, SeeksToAFrame) {
  DecoderVorbis whole(wide(fixture("vorbis_22k_mono.ogg")));
  const std::string all = codec_test::pull_all(whole).bytes;
  DecoderVorbis d(wide(fixture("vorbis_22k_mono.ogg")));
  d.set_position_seconds(0.5);
  EXPECT_EQ(d.position(), 11025);
  const std::string rest = codec_test::pull_all(d).bytes;
  ASSERT_EQ(rest.size(), all.size() - 11025 * 2);
  // The decoder's state after a seek differs from a straight run only at the start.
  EXPECT_EQ(rest.substr(4096), all.substr(11025 * 2 + 4096));
}

// A seek outside the file is held to it: past the end the file has ended (nothing more
// plays, as with every other reader), before the start it plays from the start. A seek
// back into the file afterwards plays from there.
TEST(Vorbis, ASeekOutsideTheFileIsHeldToIt) {
  struct Case {
    const char* name;
    std::string path;
    std::function<void(DecoderVorbis&)> seek;
    bool ends;
  };
  const std::string tone = vorbis_fixture("tone_22k_mono.ogg");
  const std::string chained = vorbis_fixture("chained_formats.ogg");
  const std::vector<Case> cases = {
      {"to the length", tone, [](DecoderVorbis& d) { d.set_position(d.length()); }, true},
      {"one frame past the length", tone, [](DecoderVorbis& d) { d.set_position(d.length() + 1); }, true},
      {"10.5 s into a 1 s file", tone, [](DecoderVorbis& d) { d.set_position_seconds(10.5); }, true},
      {"to the largest position", tone, [](DecoderVorbis& d) { d.set_position(INT32_MAX); }, true},
      {"past the end of a chained file", chained, [](DecoderVorbis& d) { d.set_position_seconds(60); }, true},
      {"before the start", tone, [](DecoderVorbis& d) { d.set_position(-5); }, false},
      {"far before the start", tone, [](DecoderVorbis& d) { d.set_position_seconds(-1e12); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecoderVorbis whole(wide(c.path));
    const std::string all = codec_test::pull_all(whole).bytes;

    DecoderVorbis d(wide(c.path));
    ASSERT_TRUE(d.is_valid());
    PCMData b;
    d.get(b, 1000);  // under way, so that a seek that does nothing shows
    ASSERT_GT(d.position(), 0);
    c.seek(d);
    if (c.ends) {
      EXPECT_TRUE(d.at_end());
      EXPECT_EQ(d.position(), d.length());
      EXPECT_DOUBLE_EQ(d.position_seconds(), d.length_seconds());
      const codec_test::Decoded rest = codec_test::pull_all(d, 16384, 10);
      EXPECT_TRUE(rest.ended);
      EXPECT_EQ(rest.bytes.size(), 0u);
      EXPECT_FALSE(d.feed(100));
    } else {
      EXPECT_EQ(d.position(), 0);
      EXPECT_FALSE(d.at_end());
      EXPECT_TRUE(codec_test::pull_all(d).bytes == all);
    }
    // Back into the file: it plays from the start again, to its end.
    d.set_position(0);
    EXPECT_EQ(d.position(), 0);
    EXPECT_FALSE(d.at_end());
    EXPECT_TRUE(codec_test::pull_all(d).bytes == all);
    EXPECT_TRUE(d.at_end());
  }
}

TEST(Vorbis, OtherFilesAreNotVorbis) {
  for (const char* f : {"mp3_44k_stereo.mp3", "mpc_sv8_44k.mpc", "empty.mp3", "gsm_8k.wav", "no such file"}) {
    DecoderVorbis d(wide(fixture(f)));
    EXPECT_FALSE(d.is_valid()) << f;
    EXPECT_TRUE(d.at_end());
    PCMData b;
    d.get(b, 100);
    EXPECT_TRUE(b.data.empty());
    EXPECT_FALSE(d.feed(100));
  }
}

TEST(Musepack, OpensStreamVersions7And8) {
  struct Case {
    const char* file;
    std::int32_t length;
  };
  for (const Case& c : {Case{"sv7-click.mpc", 2717}, Case{"mpc_sv8_44k.mpc", 88200}}) {
    DecoderMPC d(wide(fixture(c.file)));
    ASSERT_TRUE(d.is_valid()) << c.file;
    EXPECT_EQ(d.channels(), 2);
    EXPECT_EQ(d.sample_rate(), 44100);
    EXPECT_EQ(d.bits_per_sample(), 16);
    EXPECT_GT(d.bitrate(), 0);
    EXPECT_EQ(d.length(), c.length);
    // Each pull answers from one library frame of at most 1,152 frames.
    std::int64_t frames = 0;
    for (int guard = 0; guard < 10000; ++guard) {
      PCMData b;
      d.get(b, 16384);
      if (b.data.empty()) break;
      EXPECT_LE(b.frames(), 1152);
      frames += b.frames();
    }
    EXPECT_EQ(frames, c.length) << c.file;
    EXPECT_EQ(d.position(), c.length);
    EXPECT_TRUE(d.at_end());
  }
}

TEST(Musepack, PendingFramesComeFirstAfterASeek) {
  DecoderMPC whole(wide(fixture("mpc_sv8_44k.mpc")));
  const std::string all = codec_test::pull_all(whole, 1152).bytes;

  DecoderMPC d(wide(fixture("mpc_sv8_44k.mpc")));
  PCMData b;
  d.get(b, 100);  // decodes one library frame; 100 frames out, the rest pending
  const std::int32_t decoded = d.position();
  ASSERT_GT(decoded, 100);
  d.set_position(0);
  EXPECT_EQ(d.position(), 0);
  const std::string after = codec_test::pull_all(d, 1152).bytes;
  const std::size_t pending = static_cast<std::size_t>(decoded - 100) * 4;
  EXPECT_EQ(after.substr(0, pending), all.substr(400, pending));
  EXPECT_EQ(after.size() - pending, all.size());
  // Then decoding starts again from the first frame (the decoder's state aside, which
  // settles within a frame).
  EXPECT_EQ(after.substr(pending + 1152 * 4 * 2), all.substr(1152 * 4 * 2));
}

TEST(Musepack, SamplesConvertRoundedAndSaturated) {
  struct Case {
    float sample;
    std::int16_t expected;
  };
  for (const Case& c : {Case{1.0f, 32767}, Case{-1.0f, -32768}, Case{3.5f, 32767}, Case{-7.0f, -32768},
                        Case{1.0f / 32768, 1}, Case{0.4f / 32768, 0}, Case{-0.6f / 32768, -1}, Case{0.0f, 0},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{std::numeric_limits<float>::infinity(), 32767}}) {
    EXPECT_EQ(DecoderMPC::to_pcm16(c.sample), c.expected) << c.sample;
  }
}

TEST(Musepack, OtherFilesAreNotMusepack) {
  for (const char* f : {"vorbis_44k_stereo.ogg", "mp3_44k_stereo.mp3", "empty.mp3", "adpcm_mono_8k.wav",
                        "no such file"}) {
    DecoderMPC d(wide(fixture(f)));
    EXPECT_FALSE(d.is_valid()) << f;
    EXPECT_TRUE(d.at_end());
    PCMData b;
    d.get(b, 100);
    EXPECT_TRUE(b.data.empty());
    d.set_position(10);
    EXPECT_FALSE(d.feed(100));
  }
}

}  // namespace
