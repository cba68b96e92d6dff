// MP3 decoding: the quantiser of libmad's fixed-point samples, the accepted sample rates,
// the layout of mono and stereo output, and skipping frames that do not decode.
#include <gtest/gtest.h>

#include <deque>

#include "audio/decoder_mp3.h"
#include "audio/file_reader_mp3.h"
#include "audio/mp3_codec.h"
#include "tests/audio/codec_test_util.h"

namespace mp3_decoder_test {

using audio::DecoderMP3;
using audio::FileReaderMP3;
using audio::MP3Data;
using audio::PCMData;
using audio::quantise_sample;

// In libmad's fixed point 0x10000000 is 1.0, and at 16 bits one output step is 0x2000. So 0x2000
// gives 1, -1 floors to -1, and 1.0 or more clamps to 32767.
TEST(MP3Quantiser, SixteenBitEdgeValues) {
  struct Case {
    std::int32_t sample;
    std::int32_t expected;
  };
  for (const Case& c : {Case{0x10000000, 32767}, Case{-0x10000000, -32768}, Case{0x7FFFFFFF, 32767},
                        Case{-0x7FFFFFFF - 1, -32768}, Case{0x2000, 1}, Case{-1, -1}, Case{0, 0}}) {
    std::int64_t error = 0;
    EXPECT_EQ(quantise_sample(c.sample, error, 16), c.expected) << std::hex << c.sample;
  }
}

TEST(MP3Quantiser, CarriesTheTruncationIntoTheNextSample) {
  std::int64_t error = 0;
  // 0x1FFF is just under one step, so it truncates to 0 and the whole remainder is carried. The
  // next call sees 0x1FFF + 0x1FFF = 0x3FFE, emits 1 and carries 0x3FFE - 0x2000 = 0x1FFE.
  EXPECT_EQ(quantise_sample(0x1FFF, error, 16), 0);
  EXPECT_EQ(error, 0x1FFF);
  EXPECT_EQ(quantise_sample(0x1FFF, error, 16), 1);
  EXPECT_EQ(error, 0x1FFE);
}

TEST(MP3Quantiser, ClippedRunsStayAtFullScaleWhileTheErrorGrows) {
  std::int64_t error = 0;
  // Each clipped sample adds its excess to the 64-bit carried error. Afterwards even a silent
  // sample comes out at full scale.
  for (int i = 0; i < 1152; ++i) ASSERT_EQ(quantise_sample(0x7FFFFFFF, error, 16), 32767) << i;
  // Far beyond 32 bits after a frame of the loudest samples libmad can produce.
  EXPECT_GT(error, std::int64_t{0x7FFFFFFF} * 500);
  EXPECT_EQ(quantise_sample(0, error, 16), 32767);
}

TEST(MP3Quantiser, OtherWidths) {
  std::int64_t error = 0;
  // Each width clamps 1.0 to its own full scale, and the error is reset between widths. At 32 bits
  // the result is the 24-bit full scale.
  EXPECT_EQ(quantise_sample(0x10000000, error, 8), 127);
  error = 0;
  EXPECT_EQ(quantise_sample(0x10000000, error, 24), 0x7FFFFF);
  error = 0;
  EXPECT_EQ(quantise_sample(-0x10000000, error, 32), -0x800000);  // written shifted left by 8
}

// Hands out scripted MP3 blocks, then empty ones.
class ScriptedFrames : public audio::Provider<MP3Data> {
 public:
  std::deque<MP3Data> blocks;
  // The requested count is ignored: each call hands out one whole scripted block, then empty
  // blocks once the queue runs out.
  MP3Data& get(MP3Data& out, int) override {
    out = MP3Data();
    if (!blocks.empty()) {
      out = blocks.front();
      blocks.pop_front();
    }
    return out;
  }
};

// Collects a fixture's blocks one at a time until the reader returns an empty block.
std::deque<MP3Data> frames_of(const std::string& fixture) {
  FileReaderMP3 reader(codec_test::wide(codec_test::fixture(fixture)));
  EXPECT_TRUE(reader.is_valid());
  std::deque<MP3Data> all;
  for (;;) {
    MP3Data b;
    reader.get(b, 1);
    if (b.data.empty()) return all;
    all.push_back(b);
  }
}

// Takes the frames by value, so a caller keeps its copy and can damage one frame and decode again.
codec_test::Decoded decode_frames(std::deque<MP3Data> frames) {
  ScriptedFrames source;
  source.blocks = std::move(frames);
  DecoderMP3 decoder;
  audio::connect<MP3Data>(&source, &decoder);
  codec_test::Decoded d = codec_test::pull_all(decoder);
  audio::connect<MP3Data>(&source, nullptr);
  return d;
}

TEST(MP3Decoder, DecodesTheAcceptedRatesOnly) {
  struct Case {
    const char* file;
    int rate;
    bool plays;
  };
  // The 12 kHz file is read and reports its rate, but it decodes to no bytes while still reaching
  // the end.
  for (const Case& c : {Case{"mp3_8k_mpeg25.mp3", 8000, true}, Case{"mp3_22k_mono.mp3", 22050, true},
                        Case{"mp3_44k_stereo.mp3", 44100, true}, Case{"mp3_12k_mpeg25.mp3", 12000, false}}) {
    codec_test::Pair<FileReaderMP3, DecoderMP3> pair(codec_test::fixture(c.file));
    ASSERT_TRUE(pair.reader->is_valid()) << c.file;
    EXPECT_EQ(pair.reader->sample_rate(), c.rate);
    const codec_test::Decoded d = codec_test::pull_all(*pair.decoder);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(!d.bytes.empty(), c.plays) << c.file;
    if (c.plays) {
      EXPECT_EQ(d.format.sample_rate, c.rate);
    }
  }
  EXPECT_TRUE(DecoderMP3::accepted_rate(11025));
  EXPECT_FALSE(DecoderMP3::accepted_rate(12000));
}

TEST(MP3Decoder, MonoFramesHoldOneSampleAndStereoFramesTwo) {
  const codec_test::Decoded mono = decode_frames(frames_of("mp3_22k_mono.mp3"));
  EXPECT_EQ(mono.format.channels, 1);
  EXPECT_EQ(mono.format.bits_per_sample, 16);
  // Mono at 22,050 Hz gives 576 samples a frame at 2 bytes each. Stereo at 44,100 Hz gives 1,152
  // samples at 4 bytes each.
  EXPECT_EQ(mono.bytes.size() % (576 * 2), 0u);
  const codec_test::Decoded stereo = decode_frames(frames_of("mp3_44k_stereo.mp3"));
  EXPECT_EQ(stereo.format.channels, 2);
  EXPECT_EQ(stereo.bytes.size() % (1152 * 4), 0u);
}

TEST(MP3Decoder, ADamagedFrameLeavesAGapOfOneFrame) {
  std::deque<MP3Data> frames = frames_of("mp3_44k_stereo.mp3");
  const std::size_t whole = decode_frames(frames).bytes.size();
  // Frame 40's side information made impossible: libmad rejects it, and the next frames,
  // whose bit reservoir does not reach into it, decode as before.
  std::string damaged = audio_test::bytes_of(PCMData{frames[40].data, 0, 0, 0});
  // Bytes 4 to 35 are the 32 bytes after the 4-byte header. Losing that one frame costs exactly
  // 1,152 × 4 bytes of output.
  for (int i = 4; i < 36; ++i) damaged[static_cast<std::size_t>(i)] = '\xFF';
  frames[40].data = audio::SharedBuffer(damaged.data(), static_cast<std::int32_t>(damaged.size()));
  EXPECT_EQ(decode_frames(frames).bytes.size(), whole - 1152 * 4);
}

TEST(MP3Decoder, BlocksThatAreNotFramesDecodeToNothing) {
  DecoderMP3 decoder;
  PCMData out;
  // An empty block, a bare sync pair, 2,000 zeros, and a frame header followed by only 10 bytes:
  // none of these is a whole frame.
  for (const std::string& bytes : {std::string(), std::string("\xFF\xFB"), std::string(2000, '\0'),
                                   std::string("\xFF\xFB\x90\x64") + std::string(10, '\0')}) {
    MP3Data in;
    in.data = audio::SharedBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    decoder.decode(out, in);
    EXPECT_TRUE(out.data.empty()) << bytes.size();
  }
}

}  // namespace
