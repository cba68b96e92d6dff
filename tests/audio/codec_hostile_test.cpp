// Hostile inputs against every codec reader: malformed files that once crashed or hung
// other programs' readers, and damaged copies of our fixtures. Each reader must reject
// the file or play what decodes and end: never crash, hang or loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "audio/decoder_adpcm.h"
#include "audio/decoder_gsm.h"
#include "audio/decoder_mp3.h"
#include "audio/decoder_mpc.h"
#include "audio/decoder_vorbis.h"
#include "audio/file_reader_mp3.h"
#include "audio/file_reader_wav_adpcm.h"
#include "audio/file_reader_wav_gsm.h"
#include "tests/audio/codec_test_util.h"

namespace codec_hostile_test {

using namespace codec_test;

// Opens `path` with one reader (and decoder), pulls it to its end, seeks to a few places
// and pulls again. Returns false when the stream did not end within a generous bound.
using Exercise = std::function<bool(const std::string& path)>;

bool play(audio::FileReader& reader, audio::Provider<audio::PCMData>& last) {
  const int max_pulls = 20000;
  if (!pull_all(last, 4096, max_pulls).ended) return false;
  if (!reader.is_valid()) return true;
  const std::int32_t length = reader.length();
  for (std::int32_t at : {std::int32_t{0}, length / 2, length, length + 1000, -1000}) {
    reader.set_position(at);
    reader.position();
    reader.at_end();
    if (!pull_all(last, 1152, max_pulls).ended) return false;
  }
  reader.set_position_seconds(1e12);
  reader.set_position_seconds(-1.0);
  return pull_all(last, 16384, max_pulls).ended;
}

template <class R, class D>
bool play_pair(const std::string& path) {
  Pair<R, D> pair(path);
  return play(*pair.reader, *pair.decoder);
}

template <class R>
bool play_reader(const std::string& path) {
  R reader(wide(path));
  return play(reader, reader);
}

const std::vector<std::pair<const char*, Exercise>>& readers() {
  static const std::vector<std::pair<const char*, Exercise>> all = {
      {"ADPCM", play_pair<audio::FileReaderWAVADPCM, audio::DecoderADPCM>},
      {"GSM", play_pair<audio::FileReaderWAVGSM, audio::DecoderGSM>},
      {"Vorbis", play_reader<audio::DecoderVorbis>},
      {"MPC", play_reader<audio::DecoderMPC>},
      {"mp3", play_pair<audio::FileReaderMP3, audio::DecoderMP3>},
  };
  return all;
}

TEST(CodecHostile, TheCollectedMalformedFilesAreSurvivedByEveryReader) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(fixture("hostile")))
    if (entry.path().extension() != ".md") files.push_back(entry.path().string());
  ASSERT_GE(files.size(), 13u);
  for (const std::string& f : files)
    for (const auto& [name, exercise] : readers()) EXPECT_TRUE(exercise(f)) << name << " on " << f;
}

// Damaged copies of the fixtures: cut at many lengths, and with runs of bytes overwritten.
TEST(CodecHostile, DamagedFixturesAreSurvivedByEveryReader) {
  test::TempDir dir;
  int n = 0;
  for (const char* source : {"adpcm_stereo_22k.wav", "gsm_8k.wav", "mp3_22k_mono.mp3", "vorbis_22k_mono.ogg",
                             "sv7-click.mpc", "mpc_sv8_44k.mpc", "mp3_in_riff.wav"}) {
    const std::string original = test::read_file(fixture(source));
    std::vector<std::string> damaged;
    for (std::size_t cut : {std::size_t{3}, std::size_t{30}, std::size_t{61}, original.size() / 3, original.size() - 7})
      damaged.push_back(original.substr(0, std::min(cut, original.size())));
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, std::size_t{44}, std::size_t{200}, original.size() / 2}) {
      for (char fill : {'\0', '\xFF', '\x7F'}) {
        std::string d = original;
        for (std::size_t i = at; i < std::min(at + 40, d.size()); ++i) d[i] = fill;
        damaged.push_back(d);
      }
    }
    for (const std::string& d : damaged) {
      const std::string path = dir.file("damaged" + std::to_string(n++));
      test::write_file(path, d);
      for (const auto& [name, exercise] : readers()) EXPECT_TRUE(exercise(path)) << name << " on " << source;
    }
  }
}

}  // namespace
