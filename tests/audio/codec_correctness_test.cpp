// Each codec fixture played by tunewell-play --out (the chain factory, the equalizer, off,
// and the PCM player writing a WAV file) and decoded by an independent decoder: ADPCM and
// GSM must match sox bit for bit; MP3, MP2, Vorbis and Musepack must match ffmpeg within a
// signal-to-noise ratio, once the two decodings are aligned (they differ in how much of
// the encoder's delay and padding they strip).
#include <gtest/gtest.h>

#include "audio/decoder_adpcm.h"
#include "audio/decoder_gsm.h"
#include "audio/decoder_mp3.h"
#include "audio/decoder_mpc.h"
#include "audio/decoder_vorbis.h"
#include "audio/file_reader_mp3.h"
#include "audio/file_reader_wav_adpcm.h"
#include "audio/file_reader_wav_gsm.h"
#include "tests/audio/codec_test_util.h"

namespace codec_correctness_test {

using namespace codec_test;

// Bit for bit against sox.
struct ExactCase {
  const char* file;
  int channels;
  int rate;
};

// The file names the case in test listings.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.file; }

class ExactAgainstSox : public ::testing::TestWithParam<ExactCase> {};

// What tunewell-play wrote with --out: the samples after the 44-byte header of the wav
// output, and the format from that header.
Decoded play_out(const std::string& path, const test::TempDir& dir) {
  const std::string out = dir.file("played.wav");
  const std::string tool = std::string(TUNEWELL_BINARY_DIR) + "/tools/tunewell-play";
  EXPECT_TRUE(test::file_exists(tool)) << tool << " is not built";
  EXPECT_TRUE(run("'" + tool + "' --out '" + out + "' '" + path + "'")) << "tunewell-play failed on " << path;
  const std::string wav = test::read_file(out);
  Decoded d;
  if (wav.size() < 44) {
    ADD_FAILURE() << "no WAV written for " << path;
    return d;
  }
  d.format.channels = platform::load_le16(wav.data() + 22);
  d.format.sample_rate = static_cast<std::int32_t>(platform::load_le32(wav.data() + 24));
  d.format.bits_per_sample = platform::load_le16(wav.data() + 34);
  d.bytes = wav.substr(44);
  d.ended = true;
  return d;
}

template <class R, class D>
Decoded decode_pair(const std::string& path, std::int64_t* whole_block_samples = nullptr) {
  Pair<R, D> pair(path);
  EXPECT_TRUE(pair.reader->is_valid()) << path;
  if (whole_block_samples)
    *whole_block_samples = std::llround(pair.reader->to_seconds(pair.reader->length()) * pair.reader->sample_rate()) *
                           pair.reader->channels();
  return pull_all(*pair.decoder);
}

TEST_P(ExactAgainstSox, SamplesAreIdentical) {
  const ExactCase c = GetParam();
  const std::string path = fixture(c.file);
  const std::string name = c.file;
  std::int64_t expected = 0;
  const Decoded direct = name.starts_with("gsm")
                             ? decode_pair<audio::FileReaderWAVGSM, audio::DecoderGSM>(path, &expected)
                             : decode_pair<audio::FileReaderWAVADPCM, audio::DecoderADPCM>(path, &expected);
  test::TempDir dir;
  const Decoded ours = play_out(path, dir);
  // The player passes the decoder's samples on untouched.
  EXPECT_TRUE(ours.bytes == direct.bytes);
  const std::vector<std::int16_t> reference = sox_decode(path, dir);
  ASSERT_TRUE(ours.ended);
  EXPECT_EQ(ours.format.channels, c.channels);
  EXPECT_EQ(ours.format.sample_rate, c.rate);
  EXPECT_EQ(ours.format.bits_per_sample, 16);
  // We play the whole blocks the `fact` count covers; sox also plays the samples of a
  // last, partial block.
  const std::vector<std::int16_t> samples = ours.samples();
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), expected);
  ASSERT_GE(reference.size(), samples.size());
  ASSERT_GT(samples.size(), 0u);
  std::size_t first_difference = samples.size();
  for (std::size_t i = 0; i < samples.size() && first_difference == samples.size(); ++i)
    if (samples[i] != reference[i]) first_difference = i;
  ASSERT_EQ(first_difference, samples.size())
      << "ours " << samples[first_difference] << ", sox " << reference[first_difference];
  std::printf("%s: %zu samples identical to sox's (sox: %zu with the partial last block)\n", c.file,
              samples.size(), reference.size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExactAgainstSox,
                         ::testing::Values(ExactCase{"adpcm_mono_8k.wav", 1, 8000},
                                           ExactCase{"adpcm_stereo_22k.wav", 2, 22050},
                                           ExactCase{"adpcm_stereo_11k_ffmpeg.wav", 2, 11025},
                                           ExactCase{"gsm_8k.wav", 1, 8000}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Within a signal-to-noise ratio of ffmpeg.
struct LossyCase {
  const char* file;
  int channels;
  int rate;
  double min_snr_db;
};

void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.file; }

class CloseToFfmpeg : public ::testing::TestWithParam<LossyCase> {};

Decoded decode_lossy(const std::string& path) {
  const std::string ext = path.substr(path.rfind('.') + 1);
  if (ext == "ogg") {
    audio::DecoderVorbis d(wide(path));
    EXPECT_TRUE(d.is_valid());
    return pull_all(d);
  }
  if (ext == "mpc") {
    audio::DecoderMPC d(wide(path));
    EXPECT_TRUE(d.is_valid());
    return pull_all(d);
  }
  return decode_pair<audio::FileReaderMP3, audio::DecoderMP3>(path);
}

TEST_P(CloseToFfmpeg, AlignedSignalToNoiseRatio) {
  const LossyCase c = GetParam();
  const std::string path = fixture(c.file);
  test::TempDir dir;
  const Decoded ours = play_out(path, dir);
  EXPECT_TRUE(ours.bytes == decode_lossy(path).bytes);
  EXPECT_EQ(ours.format.channels, c.channels);
  EXPECT_EQ(ours.format.sample_rate, c.rate);
  const std::vector<std::int16_t> reference = ffmpeg_decode(path, dir);
  const Comparison cmp = compare_aligned(ours.samples(), reference, c.channels, 4000);
  std::printf("%s: %zu frames (ffmpeg %zu), lag %d, %lld compared, SNR %.1f dB\n", c.file,
              ours.bytes.size() / 2 / c.channels, reference.size() / c.channels, cmp.lag,
              static_cast<long long>(cmp.frames), cmp.snr_db);
  const std::int64_t shorter = static_cast<std::int64_t>(std::min(ours.bytes.size() / 2, reference.size())) / c.channels;
  EXPECT_GT(cmp.frames, shorter * 9 / 10);
  EXPECT_GE(cmp.snr_db, c.min_snr_db);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CloseToFfmpeg,
                         ::testing::Values(LossyCase{"mp3_44k_stereo.mp3", 2, 44100, 60},
                                           LossyCase{"mp3_22k_mono.mp3", 1, 22050, 60},
                                           LossyCase{"mp3_8k_mpeg25.mp3", 1, 8000, 60},
                                           LossyCase{"mp2_44k_stereo.mp2", 2, 44100, 60},
                                           LossyCase{"vorbis_44k_stereo.ogg", 2, 44100, 60},
                                           LossyCase{"vorbis_22k_mono.ogg", 1, 22050, 60},
                                           LossyCase{"mpc_sv8_44k.mpc", 2, 44100, 60},
                                           LossyCase{"sv7-click.mpc", 2, 44100, 60}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
