// A chained Ogg Vorbis file (separately encoded files concatenated) whose links differ in
// rate and channels: 1 s at 44,100 Hz stereo, 1 s at 22,050 Hz mono, 0.5 s at 11,025 Hz
// stereo. Positions count the frames of every link; time is summed link by link, each at
// its own rate. Played through the equalizer, every link's frames come out whole, in the
// link's own format, before the next link's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "audio/decoder_vorbis.h"
#include "audio/equalizer_pcm.h"
#include "tests/audio/codec_test_util.h"

namespace vorbis_chained_test {

using audio::DecoderVorbis;
using audio::EqualizerPCM;
using audio::PCMData;
using codec_test::wide;

const std::string chained = test::fixture("audio/vorbis/chained_formats.ogg");

// A stretch of blocks of one format, joined.
struct Stretch {
  int channels = 0;
  int rate = 0;
  std::string bytes;
  std::int64_t frames() const { return static_cast<std::int64_t>(bytes.size()) / (2 * channels); }
};

// Everything the provider hands out until its end, joined into stretches of one format.
std::vector<Stretch> runs_of(audio::Provider<PCMData>& provider, int frames = 16384) {
  std::vector<Stretch> runs;
  for (int guard = 0; guard < 100000; ++guard) {
    PCMData b;
    provider.get(b, frames);
    if (b.data.empty()) return runs;
    EXPECT_EQ(b.bits_per_sample, 16);
    if (runs.empty() || runs.back().channels != b.channels || runs.back().rate != b.sample_rate)
      runs.push_back(Stretch{b.channels, b.sample_rate, {}});
    runs.back().bytes += audio_test::bytes_of(b);
  }
  ADD_FAILURE() << "the stream did not end";
  return runs;
}

struct Link {
  int channels, rate;
  std::int64_t frames;
};

// The links as the decoder delivers them, read straight through once.
std::vector<Stretch> straight() {
  DecoderVorbis d(wide(chained));
  EXPECT_TRUE(d.is_valid());
  return runs_of(d);
}

TEST(VorbisChained, DeliversEachLinkInItsOwnFormat) {
  DecoderVorbis d(wide(chained));
  EXPECT_EQ(d.channels(), 2);  // the file's format is its first link's
  EXPECT_EQ(d.sample_rate(), 44100);
  const std::vector<Stretch> links = straight();
  ASSERT_EQ(links.size(), 3u);
  // Every frame of each source file (0.5 s at 11,025 Hz is 5,512 whole frames).
  const Link expected[] = {{2, 44100, 44100}, {1, 22050, 22050}, {2, 11025, 5512}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(links[i].channels, expected[i].channels);
    EXPECT_EQ(links[i].rate, expected[i].rate);
    EXPECT_EQ(links[i].frames(), expected[i].frames);
  }
}

// Walks the file in pulls of a given size: every pull stays within its request, and the
// position and its seconds follow what has been delivered, link by link.
TEST(VorbisChained, PositionAndSecondsFollowEveryLink) {
  for (int request : {16384, 100, 1}) {
    SCOPED_TRACE(request);
    DecoderVorbis d(wide(chained));
    ASSERT_TRUE(d.is_valid());
    std::int64_t frames = 0;
    double seconds = 0.0;
    for (int guard = 0; guard < 100000; ++guard) {
      PCMData b;
      d.get(b, request);
      if (b.data.empty()) break;
      ASSERT_LE(b.frames(), std::min(request, DecoderVorbis::max_frames));
      frames += b.frames();
      seconds += static_cast<double>(b.frames()) / b.sample_rate;
      ASSERT_EQ(d.position(), frames);
      ASSERT_NEAR(d.position_seconds(), seconds, 1e-9);
      ASSERT_NEAR(d.to_seconds(d.position()), seconds, 1e-9);
    }
    EXPECT_TRUE(d.at_end());
    EXPECT_EQ(d.length(), frames);
    EXPECT_NEAR(d.length_seconds(), seconds, 1e-9);
    EXPECT_NEAR(d.length_seconds(), 2.5, 1.0 / 11025);
  }
}

TEST(VorbisChained, ASeekToATimeLandsInItsLink) {
  const std::vector<Stretch> links = straight();
  ASSERT_EQ(links.size(), 3u);
  struct Case {
    double seconds;
    std::size_t link;
    std::int64_t offset;  // frames into the link
  };
  const std::vector<Case> cases = {
      {0.0, 0, 0},       {0.25, 0, 11025},  {1.0, 1, 0},         {1.5, 1, 11025},
      {1.999, 1, 22027}, {2.0, 2, 0},       {2.2, 2, 2205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const Stretch& now = links[c.link];
    std::int64_t position = c.offset;
    for (std::size_t i = 0; i < c.link; ++i) position += links[i].frames();
    const double frame = 1.0 / now.rate;  // the position truncates to a whole frame
    DecoderVorbis d(wide(chained));
    EXPECT_EQ(d.to_position(c.seconds), position);
    EXPECT_NEAR(d.to_seconds(static_cast<std::int32_t>(position)), c.seconds, frame);
    PCMData b;
    d.get(b, 5000);  // under way first
    d.set_position_seconds(c.seconds);
    EXPECT_EQ(d.position(), position);
    EXPECT_NEAR(d.position_seconds(), c.seconds, frame);
    EXPECT_FALSE(d.at_end());

    // What follows is the rest of that link, then the later links as they are.
    const std::vector<Stretch> rest = runs_of(d);
    ASSERT_EQ(rest.size(), links.size() - c.link);
    EXPECT_EQ(rest[0].channels, now.channels);
    EXPECT_EQ(rest[0].rate, now.rate);
    ASSERT_EQ(rest[0].frames(), now.frames() - c.offset);
    // The decoder's state after a seek differs from a straight run only at the start.
    const std::size_t settle = std::min<std::size_t>(4096, rest[0].bytes.size());
    const std::size_t at = static_cast<std::size_t>(c.offset) * 2 * now.channels;
    EXPECT_TRUE(rest[0].bytes.substr(settle) == now.bytes.substr(at + settle));
    for (std::size_t i = 1; i < rest.size(); ++i) EXPECT_TRUE(rest[i].bytes == links[c.link + i].bytes) << i;
  }
}

// With the equalizer on, each link comes out as if it had been played alone after a
// reset: a tenth of a second of silence (the look-ahead's delay, at the link's rate), then
// every frame of the link, all in the link's format, before anything of the next link.
TEST(VorbisChained, TheEqualizerHandsOutEveryLinkWhole) {
  const std::vector<Stretch> links = straight();
  ASSERT_EQ(links.size(), 3u);

  DecoderVorbis d(wide(chained));
  EqualizerPCM eq;
  eq.set_frequency(80);
  eq.set_width(2);
  eq.set_amplitude(8);
  audio::connect<PCMData>(&d, &eq);
  const std::vector<Stretch> out = runs_of(eq);
  audio::connect<PCMData>(&d, nullptr);

  ASSERT_EQ(out.size(), links.size());
  std::int64_t frames_in = 0, frames_out = 0, delay = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(i);
    const Stretch& link = links[i];
    EXPECT_EQ(out[i].channels, link.channels);
    EXPECT_EQ(out[i].rate, link.rate);
    frames_in += link.frames();
    frames_out += out[i].frames();
    delay += link.rate / 10;

    EqualizerPCM alone;
    alone.set_frequency(80);
    alone.set_width(2);
    alone.set_amplitude(8);
    audio_test::ScriptedSource source;
    source.add(audio_test::pcm(link.bytes, link.channels, 16, link.rate));
    audio::connect<PCMData>(&source, &alone);
    const std::vector<Stretch> expected = runs_of(alone);
    audio::connect<PCMData>(&source, nullptr);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(out[i].frames(), link.frames() + link.rate / 10);
    EXPECT_TRUE(out[i].bytes == expected[0].bytes);
  }
  EXPECT_EQ(frames_out, frames_in + delay);
}

// Damaged copies of the chained file: cut short and overwritten around each link's start
// (where the library reads its headers) and inside the links. Each is rejected, or plays
// to an end, and seeks and converts times without crashing or hanging.
TEST(VorbisChained, DamagedCopiesAreSurvived) {
  const std::string original = test::read_file(chained);
  std::vector<std::size_t> starts;  // offsets of the links' identification headers
  for (std::size_t at = original.find("\x01vorbis"); at != std::string::npos; at = original.find("\x01vorbis", at + 1))
    starts.push_back(at);
  ASSERT_EQ(starts.size(), 3u);

  std::vector<std::string> damaged;
  for (std::size_t start : starts) {
    for (std::size_t cut : {start - 20, start + 10, start + 400, start + 4000})
      if (cut < original.size()) damaged.push_back(original.substr(0, cut));
    for (std::size_t at : {start, start + 30, start + 300, start + 3500})
      for (char fill : {'\0', '\xFF'}) {
        std::string d = original;
        for (std::size_t i = at; i < std::min(at + 40, d.size()); ++i) d[i] = fill;
        damaged.push_back(d);
      }
  }
  damaged.push_back(original.substr(0, original.size() - 7));

  test::TempDir dir;
  int chained_ones = 0;  // copies still opened with more than their first link
  for (std::size_t k = 0; k < damaged.size(); ++k) {
    SCOPED_TRACE(k);
    const std::string path = dir.file("damaged" + std::to_string(k) + ".ogg");
    test::write_file(path, damaged[k]);
    std::optional<DecoderVorbis> opened;
    {
#if defined(__SANITIZE_ADDRESS__)
      // libvorbisidec loses the first link's stream information when it gives up on a
      // chained file whose later link is damaged (allocated and dropped inside
      // ov_open_callbacks, which clears the rest itself); not ours to free. Everything
      // after the open is still checked for leaks.
      __lsan::ScopedDisabler library_leak;
#endif
      opened.emplace(wide(path));
    }
    DecoderVorbis& d = *opened;
    if (!d.is_valid()) continue;  // the library rejects a link whose headers it cannot read
    const std::int32_t length = d.length();
    if (length > 44100) ++chained_ones;
    EXPECT_GE(length, 0);
    EXPECT_TRUE(std::isfinite(d.length_seconds()));
    EXPECT_TRUE(codec_test::pull_all(d, 4096, 20000).ended);
    for (std::int32_t at : {length / 2, length, length + 1000, -1000, 0}) {
      d.set_position(at);
      EXPECT_LE(d.position(), length);
      EXPECT_TRUE(std::isfinite(d.position_seconds()));
      EXPECT_TRUE(codec_test::pull_all(d, 1152, 20000).ended);
    }
    for (double seconds : {1e12, -1e12, std::nan(""), 1.2}) {
      d.set_position_seconds(seconds);
      EXPECT_TRUE(codec_test::pull_all(d, 16384, 20000).ended);
    }
  }
  EXPECT_GT(chained_ones, 0);
}

}  // namespace
