// Building chains by content, and files whose headers are odd going all the way through
// the graph (chain, equalizer, player) without trouble.
#include "audio/play_chain_factory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/equalizer_pcm.h"
#include "audio/file_reader_wav_pcm.h"
#include "audio/player_pcm.h"
#include "platform/wave_out/null/wave_out_null.h"
#include "tests/audio/audio_test_util.h"

namespace play_chain_test {

using audio_test::make_wav;
using audio_test::WavSpec;

// The format is found from the file's content, and a plain PCM WAV needs no decoding stage.
TEST(PlayChain, AWavPcmFileGetsAReaderOnlyChain) {
  test::TempDir dir;
  const std::string data = audio_test::counting_samples(200);
  test::write_file(dir.file("tone.mp3"), make_wav(WavSpec{}, data));  // the extension plays no part
  auto chain = audio::create_play_chain(dir.wide("tone.mp3"));
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->format_name(), u"PCM");
  EXPECT_EQ(chain->title(), u"tone.mp3");
  ASSERT_NE(chain->file_reader(), nullptr);
  EXPECT_EQ(chain->file_reader()->sample_rate(), 44100);
  // The provider the chain hands out is the reader itself, seen through its Provider<PCMData>
  // base.
  EXPECT_EQ(static_cast<audio::Provider<audio::PCMData>*>(
                dynamic_cast<audio::FileReaderWAVPCM*>(chain->file_reader())),
            chain->provider());
  audio::PCMData block;
  // Asking for more than the file holds returns the whole data chunk in one pull, byte for byte.
  chain->provider()->get(block, 1000);
  EXPECT_EQ(audio_test::bytes_of(block), data);
}

TEST(PlayChain, TheTitleIsTheFileNamePart) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("x"));
  test::write_file(dir.file("x/a.wav"), make_wav(WavSpec{}, "abcd"));
  // Either separator counts, whichever comes last.
  for (const std::u16string& path : {dir.wide("x/a.wav"), dir.wide("x") + u"/a.wav"}) {
    // The title is the part after the last separator, so the folder "x" never shows.
    auto chain = audio::create_play_chain(path);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->title(), u"a.wav");
  }
}

TEST(PlayChain, ADestroyedChainLeavesItsConsumerUnconnected) {
  test::TempDir dir;
  test::write_file(dir.file("a.wav"), make_wav(WavSpec{}, "abcd"));
  auto chain = audio::create_play_chain(dir.wide("a.wav"));
  ASSERT_TRUE(chain);
  audio::EqualizerPCM eq;
  audio::connect(chain->provider(), &eq);
  // Destroying the chain destroys the reader, and the equalizer's link to it must be cleared with
  // it.
  chain.reset();
  EXPECT_EQ(eq.provider, nullptr);  // a pull now finds nothing instead of a deleted reader
  audio::PCMData block;
  EXPECT_TRUE(eq.get(block, 100).data.empty());
}

TEST(PlayChain, NothingRecognisesTextOrAMissingFile) {
  test::TempDir dir;
  test::write_file(dir.file("notes.wav"), "just some text, not audio");
  // Text is not taken for audio even with a .wav name, and a missing file gives nullptr too.
  EXPECT_EQ(audio::create_play_chain(dir.wide("notes.wav")), nullptr);
  EXPECT_EQ(audio::create_play_chain(dir.wide("missing.wav")), nullptr);
}

// Odd headers that are still recognised: played through the equalizer to a null output,
// each ends (finished) without a crash, a hang or an absurd allocation.
TEST(PlayChain, OddHeadersPlayToAnEnd) {
  // The WavSpec fields go in the order the case names show: format, channels, rate, byte rate,
  // block align, bits. A data_size of -1 leaves the size field to make_wav.
  struct Case {
    const char* name;
    WavSpec spec;
    std::int64_t data_size;
  };
  const std::vector<Case> cases = {
      {"zero channels", {1, 0, 44100, 176400, 4, 16}, -1},
      {"zero block align", {1, 2, 44100, 176400, 0, 16}, -1},
      {"zero rate", {1, 2, 0, 0, 4, 16}, -1},
      {"rate 2^32 - 1", {1, 2, 0xFFFFFFFF, 176400, 4, 16}, -1},
      {"rate 2^31 - 1, 8-bit mono", {1, 1, 0x7FFFFFFF, 176400, 1, 8}, -1},
      {"block align 65535", {1, 2, 44100, 176400, 65535, 16}, -1},
      {"12 bits", {1, 2, 44100, 176400, 4, 12}, -1},
      {"zero bits", {1, 2, 44100, 176400, 4, 0}, -1},
      {"65535 channels", {1, 65535, 44100, 176400, 4, 16}, -1},
      {"data size 2^31", {1, 2, 44100, 176400, 4, 16}, 0x80000000LL},
      {"data size past the end", {1, 2, 44100, 176400, 4, 16}, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file(dir.file("odd.wav"), make_wav(c.spec, audio_test::counting_samples(20000), "", "", c.data_size));
    auto chain = audio::create_play_chain(dir.wide("odd.wav"));
    ASSERT_TRUE(chain);
    audio::PlayerPCM player(std::make_unique<platform::WaveOutNull>());
    audio::EqualizerPCM eq;
    // Nonzero settings, so the equalizer filters instead of passing blocks through.
    eq.set_frequency(80);
    eq.set_width(2);
    eq.set_amplitude(8);
    audio::connect<audio::PCMData>(&eq, &player);
    audio::connect(chain->provider(), &eq);
    // Seeking, asking the length and seeking back run the reader's position arithmetic on the odd
    // rate, block align and size before any play.
    chain->file_reader()->set_position_seconds(0.001);
    chain->file_reader()->length_seconds();
    chain->file_reader()->set_position(0);
    player.play();
    // is_finished is read only after the player thread has settled.
    player.wait_until_idle();
    EXPECT_TRUE(player.is_finished());
    // Detaches the reader from the equalizer before the locals of this iteration are destroyed.
    audio::connect<audio::PCMData>(chain->provider(), nullptr);
  }
}

}  // namespace
