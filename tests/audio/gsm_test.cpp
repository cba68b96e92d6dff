// GSM 06.10 in WAV: which files the format record accepts, the block reader's length,
// time conversions and seeking, and the decoder's block layout.
#include <gtest/gtest.h>

#include <functional>

#include "audio/decoder_gsm.h"
#include "audio/file_reader_wav_gsm.h"
#include "tests/audio/codec_test_util.h"

namespace gsm_test {

using audio::DecoderGSM;
using audio::FileReaderWAVGSM;
using audio::GSMData;
using audio::PCMData;
using audio_test::chunk;
using audio_test::make_wav;
using audio_test::WavSpec;

using test::u16;
using test::u32;

WavSpec gsm_spec() { return audio_test::gsm_wav_spec(); }

// Builds a GSM WAV whose format record carries a 16-bit 2 and then the samples per block, followed
// by a fact chunk. The default fact of 80,000 samples matches the fixture's 250 blocks of 320
// samples.
std::string gsm_wav(const WavSpec& s, std::uint16_t spb, const std::string& data, std::uint32_t fact = 80000) {
  return make_wav(s, data, u16(2) + u16(spb), chunk("fact", u32(fact)));
}

TEST(GSMFormat, AcceptsOnlyTheStandardPacking) {
  struct Case {
    const char* name;
    std::function<void(WavSpec&)> change;
    std::uint16_t spb;
    bool fact;
    bool accepted;
  };
  // Each case changes one field of the standard record. Only the untouched record is accepted,
  // with or without a fact chunk; 160 samples per block or a block align of 33 are refused.
  const std::vector<Case> cases = {
      {"standard", [](WavSpec&) {}, 320, true, true},
      {"PCM tag", [](WavSpec& s) { s.format_tag = 1; }, 320, true, false},
      {"stereo", [](WavSpec& s) { s.channels = 2; }, 320, true, false},
      {"16 kHz", [](WavSpec& s) { s.rate = 16000; }, 320, true, false},
      {"160 samples per block", [](WavSpec&) {}, 160, true, false},
      {"block align 33", [](WavSpec& s) { s.block_align = 33; }, 320, true, false},
      {"no fact chunk (optional)", [](WavSpec&) {}, 320, false, true},
  };
  for (const Case& c : cases) {
    WavSpec s = gsm_spec();
    c.change(s);
    test::TempDir dir;
    // 650 zero bytes are ten whole 65-byte blocks, so only the format record differs between
    // cases.
    test::write_file(dir.file("a.wav"), c.fact ? gsm_wav(s, c.spb, std::string(650, '\0'))
                                               : make_wav(s, std::string(650, '\0'), u16(2) + u16(c.spb)));
    FileReaderWAVGSM reader(dir.wide("a.wav"));
    EXPECT_EQ(reader.is_valid(), c.accepted) << c.name;
  }
}

class GSMReader : public ::testing::Test {
 protected:
  // Ten seconds: 250 blocks, 16,250 bytes of data, 80,000 samples; block i is filled
  // with the byte i, and `extra` bytes of a partial block follow.
  void make(int extra = 0) {
    std::string data;
    // Block i is filled with static_cast<char>(i), so the first byte read back names the block;
    // the seek test expects 62 there.
    for (int i = 0; i < 250; ++i) data += std::string(65, static_cast<char>(i));
    data += std::string(static_cast<std::size_t>(extra), '\x55');
    test::write_file(dir_.file("a.wav"), gsm_wav(gsm_spec(), 320, data));
    reader = std::make_unique<FileReaderWAVGSM>(dir_.wide("a.wav"));
    ASSERT_TRUE(reader->is_valid());
  }
  test::TempDir dir_;
  std::unique_ptr<FileReaderWAVGSM> reader;
};

TEST_F(GSMReader, MeasuresInBlocksOf320Samples) {
  make();
  EXPECT_EQ(reader->length(), 250);
  EXPECT_DOUBLE_EQ(reader->to_seconds(250), 10.0);
  EXPECT_DOUBLE_EQ(reader->length_seconds(), 10.0);
  // 2.5 s × 8,000 Hz / 320 samples = 62.5 blocks, truncated to 62. The bit rate is 65 bytes × 8
  // bits × 25 blocks a second = 13,000.
  EXPECT_EQ(reader->to_position(2.5), 62);
  EXPECT_EQ(reader->bitrate(), 13000);
  EXPECT_EQ(reader->bits_per_sample(), 16);
  EXPECT_EQ(reader->channels(), 1);
  EXPECT_EQ(reader->sample_rate(), 8000);
}

TEST_F(GSMReader, SeeksWithinTheStreamAndNeverReadsAPartialBlock) {
  make(30);
  reader->set_position_seconds(2.5);
  EXPECT_EQ(reader->position(), 62);
  GSMData b;
  reader->get(b, 1);
  ASSERT_EQ(b.data.size(), 65);
  EXPECT_EQ(b.data.data()[0], 62);
  // Positions clamp to [0, 250]; the 30 trailing bytes never make a 251st block.
  reader->set_position(-1);
  EXPECT_EQ(reader->position(), 0);
  reader->set_position(251);
  EXPECT_EQ(reader->position(), 250);
  // From block 248 only blocks 248 and 249 remain, so a request for 103 returns 130 bytes and the
  // next request returns nothing.
  reader->set_position(248);
  reader->get(b, 103);
  EXPECT_EQ(b.data.size(), 2 * 65);
  reader->get(b, 103);
  EXPECT_TRUE(b.data.empty());
  EXPECT_TRUE(reader->at_end());
}

TEST(GSMDecoder, OneBlockIs320SamplesAndAPartialBlockIsIgnored) {
  DecoderGSM decoder;
  GSMData in;
  // Two whole 65-byte blocks plus 40 stray bytes give 2 × 320 samples × 2 bytes = 1,280 bytes of
  // output, with the stray bytes dropped.
  const std::string bytes(65 * 2 + 40, '\x21');
  in.data = audio::SharedBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  PCMData out;
  decoder.decode(out, in);
  EXPECT_EQ(out.data.size(), 2 * 640);
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.bits_per_sample, 16);
  EXPECT_EQ(out.sample_rate, 8000);
  // 64 bytes, one short of a block, decode to nothing.
  in.data = audio::SharedBuffer(bytes.data(), 64);
  decoder.decode(out, in);
  EXPECT_TRUE(out.data.empty());
}

TEST(GSMDecoder, AsksForTheFramesCoveringARequest) {
  DecoderGSM decoder;
  // The count rounds up in steps of 160 samples: 16,384 / 160 = 102.4 gives 103, and 161 needs a
  // second step.
  EXPECT_EQ(decoder.input_count(16384), 103);
  EXPECT_EQ(decoder.input_count(160), 1);
  EXPECT_EQ(decoder.input_count(161), 2);
}

TEST(GSMDecoder, PullsAnswerFromOneDecodedRequestAtATime) {
  codec_test::Pair<FileReaderWAVGSM, DecoderGSM> pair(codec_test::fixture("gsm_8k.wav"));
  ASSERT_TRUE(pair.reader->is_valid());
  PCMData b;
  // 400 frames are three GSM frames' worth: the reader hands out three blocks, 960 samples.
  pair.decoder->get(b, 400);
  EXPECT_EQ(b.frames(), 400);
  EXPECT_EQ(pair.reader->position(), 3);
  // The three blocks decoded to 960 samples. The 560 that remain serve this answer without moving
  // the reader.
  pair.decoder->get(b, 400);
  EXPECT_EQ(b.frames(), 400);
  EXPECT_EQ(pair.reader->position(), 3);
  pair.decoder->get(b, 400);
  EXPECT_EQ(b.frames(), 160);  // the rest of the decoded blocks; an answer never spans two
  EXPECT_EQ(pair.reader->position(), 3);
}

}  // namespace
