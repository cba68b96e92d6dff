// The ADPCM and GSM readers on files whose writer never came back for the sizes: ffmpeg
// writing to a pipe (data 0xFFFFFFFF, no `fact` chunk) and a recording cut off by a crash
// (`fact` still 0, data 0xFFFFFFFF, the last block cut short). Every whole block the file
// holds plays, and length, seconds and the decoded frames agree on it.
#include <gtest/gtest.h>

#include "audio/decoder_adpcm.h"
#include "audio/decoder_gsm.h"
#include "audio/file_reader_wav_adpcm.h"
#include "audio/file_reader_wav_gsm.h"
#include "tests/audio/codec_test_util.h"

namespace wav_block_readers_test {

struct Case {
  const char* file;
  int blocks;             // whole blocks of data the file holds
  int frames_per_block;   // as the file's `fmt ` chunk says
};

template <class Reader, class Decoder>
void check(const Case& c) {
  SCOPED_TRACE(c.file);
  codec_test::Pair<Reader, Decoder> pair(test::fixture(std::string("audio/") + c.file));
  ASSERT_TRUE(pair.reader->is_valid());
  EXPECT_EQ(pair.reader->length(), c.blocks);
  EXPECT_DOUBLE_EQ(pair.reader->length_seconds(), static_cast<double>(c.blocks) * c.frames_per_block / 8000);
  const codec_test::Decoded d = codec_test::pull_all(*pair.decoder);
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.bytes.size(), static_cast<std::size_t>(c.blocks) * c.frames_per_block * 2);
  EXPECT_TRUE(pair.reader->at_end());
}

TEST(WavBlockReaders, ADPCMPlaysEveryWholeBlockOfAnUnfinishedFile) {
  // ffmpeg's mono ADPCM: blocks of 1024 bytes, 2036 samples each.
  for (const Case& c : {Case{"pipe_ffmpeg_adpcm.wav", 2, 2036}, Case{"crashed_ffmpeg_adpcm.wav", 3, 2036}})
    check<audio::FileReaderWAVADPCM, audio::DecoderADPCM>(c);
}

TEST(WavBlockReaders, GSMPlaysEveryWholeBlockOfAnUnfinishedFile) {
  for (const Case& c : {Case{"pipe_ffmpeg_gsm.wav", 13, 320}, Case{"crashed_ffmpeg_gsm.wav", 10, 320}})
    check<audio::FileReaderWAVGSM, audio::DecoderGSM>(c);
}

// Where the sizes were written in full, the `fact` count says how much of the last block
// is sound, but never more than the data chunk holds.
TEST(WavBlockReaders, TheFactCountLimitsTheLengthWithinTheData) {
  using test::u16;
  using test::u32;
  const audio_test::WavSpec gsm = audio_test::gsm_wav_spec();
  const std::string extension = u16(2) + u16(320);
  const std::string ten_blocks(650, '\0');
  struct Length {
    const char* name;
    std::string between;  // chunks between `fmt ` and `data`
    std::int64_t data_size;
    int blocks;
  };
  const Length cases[] = {
      {"fact within the data", audio_test::chunk("fact", u32(320 * 7 + 100)), -1, 7},
      {"fact beyond the data", audio_test::chunk("fact", u32(320 * 50)), -1, 10},
      {"no fact chunk", "", -1, 10},
      {"fact 0, data size 0xFFFFFFFF", audio_test::chunk("fact", u32(0)), 0xFFFFFFFF, 10},
      {"fact within, data size past the end", audio_test::chunk("fact", u32(320 * 7)), 65 * 40, 10},
  };
  for (const Length& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file(dir.file("a.wav"), audio_test::make_wav(gsm, ten_blocks, extension, c.between, c.data_size));
    audio::FileReaderWAVGSM reader(dir.wide("a.wav"));
    ASSERT_TRUE(reader.is_valid());
    EXPECT_EQ(reader.length(), c.blocks);
  }
}

}  // namespace
