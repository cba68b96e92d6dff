// Microsoft ADPCM: which WAV files the format record accepts, the block reader's length,
// seeking and reads, and the decoder's arithmetic on hand-made blocks.
#include <gtest/gtest.h>

#include <functional>

#include "audio/decoder_adpcm.h"
#include "audio/file_reader_wav_adpcm.h"
#include "tests/audio/codec_test_util.h"

namespace adpcm_test {

using audio::ADPCMData;
using audio::DecoderADPCM;
using audio::FileReaderWAVADPCM;
using audio::PCMData;
using audio_test::chunk;
using audio_test::make_wav;
using audio_test::WavSpec;

using test::u16;
using test::u32;

// The extension of an ADPCM `fmt ` chunk with the standard table (`pairs` of it).
std::string adpcm_extension(std::uint16_t samples_per_block, int pairs = 7) {
  static const int table[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  std::string e = u16(static_cast<std::uint16_t>(4 + 4 * pairs)) + u16(samples_per_block) + u16(static_cast<std::uint16_t>(pairs));
  for (int i = 0; i < pairs; ++i)
    e += u16(static_cast<std::uint16_t>(table[i % 7][0])) + u16(static_cast<std::uint16_t>(table[i % 7][1]));
  return e;
}

WavSpec adpcm_spec(std::uint16_t channels, std::uint16_t block_align) {
  WavSpec s;
  s.format_tag = 2;
  s.channels = channels;
  s.rate = 8000;
  s.avg_bytes = 4096;
  s.block_align = block_align;
  s.bits = 4;
  return s;
}

// A mono block: header, then nibble bytes.
std::string mono_block(std::uint8_t predictor, std::int16_t delta, std::int16_t s1, std::int16_t s2,
                       const std::string& nibbles, int block_align) {
  std::string b(1, static_cast<char>(predictor));
  b += u16(static_cast<std::uint16_t>(delta)) + u16(static_cast<std::uint16_t>(s1)) + u16(static_cast<std::uint16_t>(s2));
  b += nibbles;
  b.resize(static_cast<std::size_t>(block_align), '\0');
  return b;
}

ADPCMData adpcm_block(const std::string& bytes, int channels, int block_align) {
  ADPCMData d;
  d.data = audio::SharedBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  d.channels = channels;
  d.bits_per_sample = 4;
  d.sample_rate = 8000;
  d.block_align = block_align;
  return d;
}

std::vector<std::int16_t> decode(const ADPCMData& in) {
  DecoderADPCM decoder;
  PCMData out;
  decoder.decode(out, in);
  codec_test::Decoded d;
  d.bytes = audio_test::bytes_of(out);
  return d.samples();
}

TEST(ADPCMFormat, AcceptsOnlyFourBitMonoOrStereoWithTheStandardTable) {
  struct Case {
    const char* name;
    std::function<std::string()> file;
    bool accepted;
  };
  const std::string fact = chunk("fact", u32(1000));
  const std::string data(512, '\0');
  const std::vector<Case> cases = {
      {"mono", [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500), fact); }, true},
      {"stereo", [&] { return make_wav(adpcm_spec(2, 512), data, adpcm_extension(500), fact); }, true},
      {"a LIST chunk before fact",
       [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500), chunk("LIST", "abcd") + fact); }, true},
      {"extra bytes at the end of fmt",
       [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500) + "xyzw", fact); }, true},
      {"PCM tag", [&] { auto s = adpcm_spec(1, 256); s.format_tag = 1; return make_wav(s, data, adpcm_extension(500), fact); }, false},
      {"three channels", [&] { return make_wav(adpcm_spec(3, 256), data, adpcm_extension(500), fact); }, false},
      {"3 bits", [&] { auto s = adpcm_spec(1, 256); s.bits = 3; return make_wav(s, data, adpcm_extension(500), fact); }, false},
      {"six pairs", [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500, 6), fact); }, false},
      // The `fact` chunk is optional (ffmpeg writing to a pipe leaves it out).
      {"no fact chunk", [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500)); }, true},
      {"fact of 2 bytes", [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500), chunk("fact", "ab")); }, true},
      {"cut inside the table", [&] { return make_wav(adpcm_spec(1, 256), data, adpcm_extension(500)).substr(0, 40); }, false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::write_file(dir.file("a.wav"), c.file());
    FileReaderWAVADPCM reader(dir.wide("a.wav"));
    EXPECT_EQ(reader.is_valid(), c.accepted) << c.name;
  }
}

TEST(ADPCMFormat, RecordHoldsTheFileFields) {
  FileReaderWAVADPCM reader(codec_test::wide(codec_test::fixture("adpcm_stereo_22k.wav")));
  ASSERT_TRUE(reader.is_valid());
  auto& info = static_cast<audio::WAVInfoADPCM&>(reader.info());
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.block_align, 1024);
  EXPECT_EQ(info.samples_per_block, 1012);
  EXPECT_EQ(info.coefficient_count, 7);
  EXPECT_EQ(info.coefficients[1].c2, -256);
  EXPECT_EQ(info.fact_samples, 22050);
  EXPECT_EQ(reader.bits_per_sample(), 16);
  EXPECT_EQ(reader.length(), 21);  // 22,050 / 1,012 whole blocks
}

class ADPCMReader : public ::testing::Test {
 protected:
  // 100,000 samples of stereo blocks of 1024 bytes (1,012 frames each): 98 whole blocks,
  // of which the file holds `blocks`; block i is filled with the byte i.
  void make(int blocks) {
    std::string data;
    for (int i = 0; i < blocks; ++i) data += std::string(1024, static_cast<char>(i));
    test::write_file(dir_.file("a.wav"), make_wav(adpcm_spec(2, 1024), data, adpcm_extension(1012),
                                                  chunk("fact", u32(100000))));
    reader = std::make_unique<FileReaderWAVADPCM>(dir_.wide("a.wav"));
    ASSERT_TRUE(reader->is_valid());
  }
  int first_byte(const ADPCMData& b) { return b.data.empty() ? -1 : b.data.data()[0]; }

  test::TempDir dir_;
  std::unique_ptr<FileReaderWAVADPCM> reader;
};

TEST_F(ADPCMReader, LengthIsTheWholeBlocksOfTheFactCount) {
  make(100);
  EXPECT_EQ(reader->length(), 98);
  // The 99th, partial block is not played even though the file holds it.
  reader->set_position(97);
  ADPCMData b;
  reader->get(b, 5);
  EXPECT_EQ(b.data.size(), 1024);
  EXPECT_EQ(first_byte(b), 97);
  reader->get(b, 5);
  EXPECT_TRUE(b.data.empty());
  EXPECT_TRUE(reader->at_end());
}

TEST_F(ADPCMReader, SeeksByBlocksWithinTheStream) {
  make(100);
  reader->set_position(10);
  EXPECT_EQ(reader->position(), 10);
  ADPCMData b;
  reader->get(b, 2);
  EXPECT_EQ(b.data.size(), 2048);
  EXPECT_EQ(first_byte(b), 10);
  EXPECT_EQ(b.data.data()[1024], 11);
  EXPECT_EQ(b.block_align, 1024);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.bits_per_sample, 4);
  EXPECT_EQ(reader->position(), 12);
  // Limited to the stream: before it, the start; beyond it, the end.
  reader->set_position(-3);
  EXPECT_EQ(reader->position(), 0);
  reader->get(b, 1);
  EXPECT_EQ(first_byte(b), 0);
  reader->set_position(1000);
  EXPECT_EQ(reader->position(), 98);
  EXPECT_TRUE(reader->at_end());
  reader->get(b, 1);
  EXPECT_TRUE(b.data.empty());
}

TEST_F(ADPCMReader, AShortFileEndsAtItsLastWholeBlock) {
  make(3);  // the fact count promises 98 blocks, the file holds 3
  std::string data = test::read_file(dir_.file("a.wav"));
  test::write_file(dir_.file("a.wav"), data + std::string(100, '\x07'));  // and a partial fourth
  reader = std::make_unique<FileReaderWAVADPCM>(dir_.wide("a.wav"));
  ADPCMData b;
  reader->get(b, 5);
  EXPECT_EQ(b.data.size(), 3 * 1024);
  EXPECT_EQ(reader->position(), 3);
  reader->get(b, 5);
  EXPECT_TRUE(b.data.empty());
}

TEST_F(ADPCMReader, TimeConversionsUseTheFileSamplesPerBlock) {
  make(100);
  EXPECT_EQ(reader->to_position(10.0), 79);  // 8,000 * 10 / 1,012
  EXPECT_DOUBLE_EQ(reader->to_seconds(8), 8 * 1012 / 8000.0);
  EXPECT_DOUBLE_EQ(reader->length_seconds(), 98 * 1012 / 8000.0);
  EXPECT_EQ(reader->bitrate(), 4096 * 8);
}

TEST(ADPCMDecoder, SamplesPerBlockFollowTheBlockFormat) {
  EXPECT_EQ(DecoderADPCM::samples_per_block(256, 1, 4), 500);
  EXPECT_EQ(DecoderADPCM::samples_per_block(1024, 2, 4), 1012);
  // One mono block of 256 bytes: 500 samples; a stereo one of 1024: 1,012 frames.
  EXPECT_EQ(decode(adpcm_block(mono_block(0, 16, 0, 0, "", 256), 1, 256)).size(), 500u);
  std::string stereo(1024, '\0');
  EXPECT_EQ(decode(adpcm_block(stereo, 2, 1024)).size(), 2024u);
}

TEST(ADPCMDecoder, NibblesFollowThePredictorAndTheAdaptiveStep) {
  // Predictor 0 (256, 0): the prediction is sample1. Nibble 7 with delta 16 adds 112 and
  // makes the next delta (614 * 16) >> 8 = 38; nibble 8 (-8) then subtracts 8 * 38.
  std::vector<std::int16_t> s = decode(adpcm_block(mono_block(0, 16, 100, 50, "\x78", 8), 1, 8));
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], 50);    // sample2 first
  EXPECT_EQ(s[1], 100);   // then sample1
  EXPECT_EQ(s[2], 212);   // 100 + 7 * 16
  EXPECT_EQ(s[3], -92);   // 212 - 8 * 38
  // Predictor 1 (512, -256): 2 * sample1 - sample2.
  s = decode(adpcm_block(mono_block(1, 16, 100, 50, "\x00", 8), 1, 8));
  EXPECT_EQ(s[2], 150);
  EXPECT_EQ(s[3], 200);
}

TEST(ADPCMDecoder, ValuesSaturateInsteadOfWrapping) {
  std::vector<std::int16_t> s = decode(adpcm_block(mono_block(1, 30000, 32000, 0, "\x77", 8), 1, 8));
  EXPECT_EQ(s[2], 32767);
  EXPECT_EQ(s[3], 32767);
  s = decode(adpcm_block(mono_block(1, 30000, -32000, 0, "\x88", 8), 1, 8));
  EXPECT_EQ(s[2], -32768);
  EXPECT_EQ(s[3], -32768);
  // A step that grows threefold per sample for a whole block stays in range.
  s = decode(adpcm_block(mono_block(0, 32767, 0, 0, std::string(249, '\x88'), 256), 1, 256));
  EXPECT_EQ(s.back(), -32768);
}

TEST(ADPCMDecoder, StereoBytesHoldOneFrameLeftInTheHighNibble) {
  std::string b;
  b += '\0';                                   // predictor left 0
  b += '\1';                                   // predictor right 1
  b += u16(16) + u16(32);                      // deltas
  b += u16(10) + u16(20);                      // sample1 left, right
  b += u16(1) + u16(2);                        // sample2 left, right
  b += "\x12";                                 // left nibble 1, right nibble 2
  std::vector<std::int16_t> s = decode(adpcm_block(b, 2, 15));
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(s[2], 10);
  EXPECT_EQ(s[3], 20);
  EXPECT_EQ(s[4], 10 + 16);
  EXPECT_EQ(s[5], (20 * 512 - 2 * 256) / 256 + 2 * 32);
}

TEST(ADPCMDecoder, ABadPredictorSilencesItsBlockOnly) {
  const std::string good = mono_block(0, 16, 100, 50, "\x78", 8);
  const std::string bad = mono_block(7, 16, 100, 50, "\x78", 8);
  std::vector<std::int16_t> s = decode(adpcm_block(bad + good + "tail", 1, 8));  // the partial tail is ignored
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(std::vector<std::int16_t>(s.begin(), s.begin() + 4), std::vector<std::int16_t>(4, 0));
  EXPECT_EQ(s[5], 100);
}

TEST(ADPCMDecoder, UnknownBlockFormatsDecodeToNothing) {
  EXPECT_TRUE(decode(adpcm_block(std::string(6, '\0'), 1, 6)).empty());      // shorter than a header
  EXPECT_TRUE(decode(adpcm_block(std::string(100, '\0'), 3, 100)).empty());  // three channels
  EXPECT_TRUE(decode(adpcm_block(std::string(100, '\0'), 1, 0)).empty());    // no block size
  EXPECT_TRUE(decode(adpcm_block(std::string(5, '\0'), 1, 8)).empty());      // less than a block
}

}  // namespace
