// The chain factory: each format recognised by content, in the fixed order, with its name,
// title and stages; files no format takes; and seeking through a chain.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio/play_chain_factory.h"
#include "tests/audio/codec_test_util.h"

namespace play_chain_factory_test {

using audio::create_play_chain;
using codec_test::fixture;
using codec_test::wide;

// Counts this process's open descriptors by listing /proc/self/fd. Only the difference between two
// calls is used.
int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The format name comes from the content: the MP2 file and the MP3 inside a RIFF .wav both report
// "mp3". The title is the file name unless a tag supplies one. After the checks, a full decode
// must end with output in the expected channel count.
TEST(PlayChainFactory, RecognisesEachFormatByContent) {
  struct Case {
    std::string path;
    std::u16string format;
    int channels;
    int rate;
    std::u16string title;
  };
  const std::vector<Case> cases = {
      {test::fixture("audio/list_chunk.wav"), u"PCM", 1, 8000, u"list_chunk.wav"},
      {fixture("adpcm_stereo_22k.wav"), u"ADPCM", 2, 22050, u"adpcm_stereo_22k.wav"},
      {fixture("gsm_8k.wav"), u"GSM", 1, 8000, u"gsm_8k.wav"},
      {fixture("vorbis_44k_stereo.ogg"), u"Vorbis", 2, 44100, u"vorbis_44k_stereo.ogg"},
      {fixture("sv7-click.mpc"), u"MPC", 2, 44100, u"sv7-click.mpc"},
      {fixture("mpc_sv8_44k.mpc"), u"MPC", 2, 44100, u"mpc_sv8_44k.mpc"},
      {fixture("mp3_44k_stereo.mp3"), u"mp3", 2, 44100, u"mp3_44k_stereo.mp3"},
      {fixture("mp2_44k_stereo.mp2"), u"mp3", 2, 44100, u"mp2_44k_stereo.mp2"},
      {fixture("mp3_tags.mp3"), u"mp3", 1, 16000, u"Caf\u00E9 tune"},  // the ID3v1 title
      {fixture("mp3_in_riff.wav"), u"mp3", 1, 22050, u"mp3_in_riff.wav"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<audio::PlayChain> chain = create_play_chain(wide(c.path));
    ASSERT_TRUE(chain) << c.path;
    EXPECT_EQ(chain->format_name(), c.format) << c.path;
    EXPECT_EQ(chain->title(), c.title) << c.path;
    audio::FileReader* reader = chain->file_reader();
    ASSERT_TRUE(reader && reader->is_valid());
    EXPECT_EQ(reader->channels(), c.channels) << c.path;
    EXPECT_EQ(reader->sample_rate(), c.rate) << c.path;
    EXPECT_GT(reader->length_seconds(), 0.0) << c.path;
    const codec_test::Decoded d = codec_test::pull_all(*chain->provider());
    EXPECT_TRUE(d.ended);
    EXPECT_GT(d.bytes.size(), 0u) << c.path;
    EXPECT_EQ(d.format.channels, c.channels) << c.path;
  }
}

// Copies each fixture under a misleading name or none. The format must still follow the content,
// while the title follows the new name.
TEST(PlayChainFactory, TheNameOfTheFilePlaysNoPart) {
  test::TempDir dir;
  struct Case {
    const char* source;
    const char* name;
    std::u16string format;
  };
  for (const Case& c : {Case{"vorbis_22k_mono.ogg", "song.mp3", u"Vorbis"}, Case{"sv7-click.mpc", "song.wav", u"MPC"},
                        Case{"gsm_8k.wav", "song.ogg", u"GSM"}, Case{"mp3_22k_mono.mp3", "song", u"mp3"}}) {
    test::write_file(dir.file(c.name), test::read_file(fixture(c.source)));
    std::unique_ptr<audio::PlayChain> chain = create_play_chain(dir.wide(c.name));
    ASSERT_TRUE(chain) << c.source;
    EXPECT_EQ(chain->format_name(), c.format) << c.source;
    EXPECT_EQ(chain->title(), wide(c.name));
  }
}

// A zero-length file still yields an MP3 chain, one that is already at its end, has length 0 and
// returns nothing on its first get.
TEST(PlayChainFactory, AnEmptyFileIsMP3AndEndsAtOnce) {
  std::unique_ptr<audio::PlayChain> chain = create_play_chain(wide(fixture("empty.mp3")));
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->format_name(), u"mp3");
  EXPECT_TRUE(chain->file_reader()->at_end());
  EXPECT_EQ(chain->file_reader()->length(), 0);
  audio::PCMData b;
  chain->provider()->get(b, 16384);
  EXPECT_TRUE(b.data.empty());
}

// Covers 50000 bytes of one repeated value, a bare 4-byte "RIFF", a missing file and a hostile
// MPC, each of which must give null. An unchanged descriptor count shows that every failed attempt
// closed what it opened.
TEST(PlayChainFactory, FilesNoFormatTakesGiveNullAndLeaveNothingOpen) {
  test::TempDir dir;
  test::write_file(dir.file("noise.mp3"), std::string(50000, '\x5A'));
  test::write_file(dir.file("short.wav"), "RIFF");
  const int before = open_descriptors();
  for (const std::string& f : {dir.file("noise.mp3"), dir.file("short.wav"), dir.file("missing.ogg"),
                               fixture("hostile/segfault.mpc")}) {
    EXPECT_FALSE(create_play_chain(wide(f))) << f;
  }
  EXPECT_EQ(open_descriptors(), before);
}

// Every hostile fixture except the .md notes either fails to open or must reach its end within the
// bounds passed to pull_all, both from the start and after a seek to 0.5 s.
TEST(PlayChainFactory, HostileFilesGiveNullOrAChainThatEnds) {
  for (const auto& entry : std::filesystem::directory_iterator(fixture("hostile"))) {
    if (entry.path().extension() == ".md") continue;
    std::unique_ptr<audio::PlayChain> chain = create_play_chain(wide(entry.path().string()));
    if (!chain) continue;
    EXPECT_TRUE(codec_test::pull_all(*chain->provider(), 16384, 10000).ended) << entry.path();
    chain->file_reader()->set_position_seconds(0.5);
    EXPECT_TRUE(codec_test::pull_all(*chain->provider(), 16384, 10000).ended) << entry.path();
  }
}

// Seeking by seconds through the chain: what follows is the rest of the stream, give or
// take one unit of the reader (a block, a frame's bytes, a library frame). An MP3 jump
// lands inside a frame and resynchronises at the next one, and the two frames after it
// decode to nothing while the bit reservoir refills: up to three frames (78 ms) short.
TEST(PlayChainFactory, SeeksInSecondsInEveryFormat) {
  // Sets how far the seek may miss, in seconds. Raw PCM and Vorbis must land exactly.
  struct Case {
    std::string path;
    double tolerance_seconds;
  };
  for (const Case& c : {Case{test::fixture("audio/list_chunk.wav"), 0.0}, Case{fixture("adpcm_stereo_22k.wav"), 0.05},
                        Case{fixture("gsm_8k.wav"), 0.04}, Case{fixture("vorbis_44k_stereo.ogg"), 0.0},
                        Case{fixture("mpc_sv8_44k.mpc"), 0.03}, Case{fixture("mp3_44k_stereo.mp3"), 0.08}}) {
    std::unique_ptr<audio::PlayChain> whole = create_play_chain(wide(c.path));
    ASSERT_TRUE(whole);
    const codec_test::Decoded all = codec_test::pull_all(*whole->provider());
    const int frame_bytes = all.format.frame_bytes();
    // The length comes from the decoded bytes. For example, 176400 bytes of 16-bit stereo at 44100
    // Hz is 176400 / 4 / 44100 = 1 s.
    const double total = static_cast<double>(all.bytes.size()) / frame_bytes / all.format.sample_rate;

    std::unique_ptr<audio::PlayChain> chain = create_play_chain(wide(c.path));
    // Seeks to 0.5 s, or to the midpoint of a shorter stream, so the target always lies inside the
    // audio.
    const double at = std::min(0.5, total / 2);
    chain->file_reader()->set_position_seconds(at);
    EXPECT_NEAR(chain->file_reader()->position_seconds(), at, c.tolerance_seconds + 1e-9) << c.path;
    const codec_test::Decoded rest = codec_test::pull_all(*chain->provider());
    const double left = static_cast<double>(rest.bytes.size()) / frame_bytes / all.format.sample_rate;
    // The audio left after the seek must make up the rest of the stream, total - at, within the
    // same tolerance.
    EXPECT_NEAR(left, total - at, c.tolerance_seconds + 1e-9) << c.path;
  }
}

}  // namespace
