// MP3 files as lame and ffmpeg write them: the length and the clock count only the audio
// between the tags (an ID3v2 tag with a cover picture in front, ID3v1 behind), VBR files
// are timed and seeked by their Xing header, and a seek during playback plays the right
// audio from the first frame it plays. Each seek is checked by finding where the audio
// played after it lies in a straight decoding of the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/decoder_mp3.h"
#include "audio/file_reader_mp3.h"
#include "tests/audio/codec_test_util.h"

namespace mp3_real_files_test {

using audio::DecoderMP3;
using audio::FileReaderMP3;
using audio::MP3Data;
using codec_test::Decoded;
using codec_test::fixture;
using codec_test::Pair;

using Samples = std::vector<std::int16_t>;
using MP3Pair = Pair<FileReaderMP3, DecoderMP3>;

// The stream's format, from its first frame.
struct Format {
  int channels = 0;
  int rate = 0;
  int samples_per_frame = 0;  // per channel
};

Format format_of(FileReaderMP3& reader) {
  const audio::MP3FrameHeader h = reader.first_header();
  return {h.channels, h.sample_rate, h.samples_per_frame};
}

Samples straight_decode(const std::string& file) {
  MP3Pair pair(fixture(file));
  EXPECT_TRUE(pair.reader->is_valid()) << file;
  return codec_test::pull_all(*pair.decoder).samples();
}

// Reference power over difference power in dB, over `frames` sample frames of `part` from
// `from` on against `whole` from `at + from` on; 200 when they are identical.
double snr_db(const Samples& whole, std::int64_t at, const Samples& part, std::int64_t from, std::int64_t frames,
              int channels) {
  double signal = 0, noise = 0;
  for (std::int64_t i = from * channels; i < (from + frames) * channels; ++i) {
    const std::int64_t j = at * channels + i;
    if (i >= static_cast<std::int64_t>(part.size()) || j >= static_cast<std::int64_t>(whole.size())) return -200.0;
    const double r = whole[static_cast<std::size_t>(j)];
    const double d = r - part[static_cast<std::size_t>(i)];
    signal += r * r;
    noise += d * d;
  }
  if (noise == 0) return 200.0;
  return 10.0 * std::log10(std::max(signal, 1.0) / noise);
}

// Where `part`, a decoding that starts at a frame boundary of the stream, begins in
// `whole`: the frame offset (in sample frames) at which part's frames from `skip` on match
// best. Decoded frames are whole, so only frame boundaries are tried.
std::int64_t locate(const Samples& whole, const Samples& part, const Format& f, std::int64_t skip) {
  const std::int64_t window = 4 * f.samples_per_frame;
  std::int64_t best_at = -1;
  double best = -1e300;
  const std::int64_t whole_frames = static_cast<std::int64_t>(whole.size()) / f.channels;
  for (std::int64_t at = 0; at + skip + window <= whole_frames; at += f.samples_per_frame) {
    const double s = snr_db(whole, at, part, skip, window, f.channels);
    if (s > best) {
      best = s;
      best_at = at;
    }
  }
  return best_at;
}

TEST(MP3RealFiles, LengthAndClockCountTheAudioBetweenTheTags) {
  // Every file is timed against the frames it delivers: their count times the samples per
  // frame. A tag counted as audio, or a VBR file timed by its first frame, is far off.
  for (const char* file : {"mp3_cover_art.mp3",  // 12 KB picture in ID3v2, ID3v1 at the end, CBR
                           "mp3_vbr_lame.mp3",   // Xing header, quiet start
                           "mp3_vbr_ffmpeg.mp3", // ffmpeg's ID3v2 tag, then a Xing header
                           "mp3_tags.mp3",       // ID3v2 with padding, ID3v1
                           "mp3_44k_stereo.mp3", "mp3_22k_mono.mp3", "mp3_8k_mpeg25.mp3"}) {
    SCOPED_TRACE(file);
    FileReaderMP3 reader(codec_test::wide(fixture(file)));
    ASSERT_TRUE(reader.is_valid());
    const Format f = format_of(reader);
    EXPECT_EQ(reader.position(), 0);
    EXPECT_LT(reader.position_seconds(), 0.001);
    std::int64_t frames = 0, bytes = 0;
    for (;;) {
      MP3Data b;
      reader.get(b, 1);
      if (b.data.empty()) break;
      ++frames;
      bytes += b.frame_length;
    }
    const double frame_seconds = static_cast<double>(f.samples_per_frame) / f.rate;
    const double seconds = static_cast<double>(frames) * frame_seconds;
    std::printf("%s: %lld frames, %.3f s; length_seconds %.3f, bitrate %d\n", file, static_cast<long long>(frames),
                seconds, reader.length_seconds(), reader.bitrate());
    EXPECT_NEAR(reader.length_seconds(), seconds, frame_seconds / 2);
    // At the end the clock shows the whole length (no time left).
    EXPECT_NEAR(reader.position_seconds(), reader.length_seconds(), 0.001);
    // The bit rate shown is the stream's mean.
    EXPECT_NEAR(reader.bitrate(), bytes * 8 / seconds, bytes * 8 / seconds * 0.02);
  }
}

TEST(MP3RealFiles, ASeekLandsAtItsTime) {
  struct Case {
    const char* file;
    double seconds;
  };
  for (const Case& c : {Case{"mp3_cover_art.mp3", 0.5}, Case{"mp3_cover_art.mp3", 1.6},
                        Case{"mp3_vbr_lame.mp3", 0.7}, Case{"mp3_vbr_lame.mp3", 1.3}, Case{"mp3_vbr_lame.mp3", 2.6},
                        Case{"mp3_vbr_ffmpeg.mp3", 0.4}, Case{"mp3_vbr_ffmpeg.mp3", 2.2},
                        Case{"mp3_44k_stereo.mp3", 1.0}}) {
    SCOPED_TRACE(testing::Message() << c.file << " at " << c.seconds << " s");
    const Samples whole = straight_decode(c.file);
    MP3Pair pair(fixture(c.file));
    const Format f = format_of(*pair.reader);
    pair.reader->set_position_seconds(c.seconds);
    EXPECT_NEAR(pair.reader->position_seconds(), c.seconds, 0.01);
    const Samples part = codec_test::pull_all(*pair.decoder).samples();
    ASSERT_GT(part.size(), static_cast<std::size_t>(8 * f.samples_per_frame * f.channels));
    const double landed = static_cast<double>(locate(whole, part, f, 4 * f.samples_per_frame)) / f.rate;
    std::printf("%s: seek to %.2f s plays from %.3f s\n", c.file, c.seconds, landed);
    // A table of contents is exact to 1% of the length. After the seek the reader starts at
    // the next whole frame, the frames whose bit reservoir reaches back before it are
    // rejected (up to three at these rates), and two granules rebuild the decoder's filters.
    const double frame = static_cast<double>(f.samples_per_frame) / f.rate;
    const double table = 0.01 * pair.reader->length_seconds();
    EXPECT_GE(landed, c.seconds - table);
    EXPECT_LE(landed, c.seconds + table + 6 * frame);
  }
}

TEST(MP3RealFiles, ASeekDuringPlaybackPlaysTheRightAudioFromItsFirstFrame) {
  // The decoder holds the old position's bit reservoir and filter state when the seek
  // comes; what it plays after the seek must match a straight decoding at once.
  struct Case {
    const char* file;
    double played;  // seconds played before the seek
    double seek;
  };
  for (const Case& c : {Case{"mp3_44k_stereo.mp3", 0.5, 1.2}, Case{"mp3_44k_stereo.mp3", 1.5, 0.3},
                        Case{"mp3_vbr_lame.mp3", 0.4, 2.0}, Case{"mp3_vbr_ffmpeg.mp3", 2.0, 1.0},
                        Case{"mp3_cover_art.mp3", 0.3, 1.2}, Case{"mp3_vbr_ffmpeg.mp3", 1.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << c.file << ": " << c.played << " s, then a seek to " << c.seek << " s");
    const Samples whole = straight_decode(c.file);
    MP3Pair pair(fixture(c.file));
    const Format f = format_of(*pair.reader);
    std::int64_t played = 0;
    while (played < c.played * f.rate) {
      audio::PCMData b;
      pair.decoder->get(b, 16384);
      ASSERT_FALSE(b.data.empty());
      played += b.frames();
    }
    pair.reader->set_position_seconds(c.seek);
    const Samples part = codec_test::pull_all(*pair.decoder).samples();
    const std::int64_t n = f.samples_per_frame;
    ASSERT_GT(part.size(), static_cast<std::size_t>(8 * n * f.channels));
    const std::int64_t at = locate(whole, part, f, 4 * n);
    const double first = snr_db(whole, at, part, 0, n, f.channels);
    const double second = snr_db(whole, at, part, n, n, f.channels);
    std::printf("%s: seek to %.2f s plays from %.3f s; SNR of the first frame %.1f dB, the second %.1f dB\n", c.file,
                c.seek, static_cast<double>(at) / f.rate, first, second);
    EXPECT_GE(first, 60.0);
    EXPECT_GE(second, 60.0);
    // Back to the start, the whole stream plays again: nothing before it is missing.
    if (c.seek == 0.0) {
      EXPECT_EQ(at, 0);
    }
  }
}

}  // namespace
