// The MP3 stream reader: frame headers, locking on, resynchronising over garbage, tags and
// frames of another kind, the end of the stream, seeking and timing; and the ID3v1 tag.
#include <gtest/gtest.h>

#include <chrono>

#include "audio/file_reader_mp3.h"
#include "audio/id3v1.h"
#include "audio/mp3_frame_header.h"
#include "tests/audio/codec_test_util.h"

namespace {

using audio::FileReaderMP3;
using audio::MP3Data;
using audio::MP3FrameHeader;
using audio::parse_header;

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

MP3FrameHeader header_of(const std::string& b) {
  MP3FrameHeader h;
  EXPECT_TRUE(parse_header(reinterpret_cast<const std::uint8_t*>(b.data()), h));
  return h;
}

// A frame with the given header bytes, filled with `fill` up to its length.
std::string frame(const std::string& header, char fill = '\0') {
  std::string f = header;
  f.resize(static_cast<std::size_t>(header_of(header).frame_length), fill);
  return f;
}

// MPEG-1 layer 3, 128 kbit/s, 44,100 Hz, joint stereo: 417 bytes.
const std::string l3_44k = bytes({0xFF, 0xFB, 0x90, 0x64});
// The same at 48,000 Hz: 384 bytes.
const std::string l3_48k = bytes({0xFF, 0xFB, 0x94, 0x64});

std::string frames(int n, const std::string& header = l3_44k) {
  std::string s;
  for (int i = 0; i < n; ++i) s += frame(header, static_cast<char>(i + 1));
  return s;
}

TEST(MP3FrameHeader, ParsesTheStandardTables) {
  struct Case {
    std::string header;
    MP3FrameHeader expected;
  };
  const std::vector<Case> cases = {
      {l3_44k, {1, 3, 2, 44100, 128, 417, 1152}},
      {bytes({0xFF, 0xFB, 0x92, 0x64}), {1, 3, 2, 44100, 128, 418, 1152}},  // padding
      {bytes({0xFF, 0xFB, 0x90, 0xC4}), {1, 3, 1, 44100, 128, 417, 1152}},  // single channel
      {bytes({0xFF, 0xF3, 0x80, 0x00}), {2, 3, 2, 22050, 64, 208, 576}},    // MPEG-2 layer 3
      {bytes({0xFF, 0xF3, 0x82, 0x00}), {2, 3, 2, 22050, 64, 209, 576}},
      {bytes({0xFF, 0xF5, 0x80, 0x00}), {2, 2, 2, 22050, 64, 417, 1152}},   // MPEG-2 layer 2
      {bytes({0xFF, 0xE3, 0x18, 0xC0}), {3, 3, 1, 8000, 8, 72, 576}},       // MPEG-2.5, 8 kHz
      {bytes({0xFF, 0xE3, 0x14, 0xC0}), {3, 3, 1, 12000, 8, 48, 576}},      // MPEG-2.5, 12 kHz
      {bytes({0xFF, 0xFF, 0xE0, 0x00}), {1, 1, 2, 44100, 448, (448 * 12000 / 44100) * 4, 384}},  // layer 1
      {bytes({0xFF, 0xFD, 0xE8, 0x00}), {1, 2, 2, 32000, 384, 1728, 1152}},  // the longest standard frame
      {bytes({0xFF, 0xEB, 0x90, 0x64}), {3, 3, 2, 11025, 80, 522, 576}},    // reserved version reads as 2.5
  };
  for (const Case& c : cases) {
    MP3FrameHeader h = header_of(c.header);
    const MP3FrameHeader& e = c.expected;
    EXPECT_EQ(std::vector<int>({h.version, h.layer, h.channels, h.sample_rate, h.bitrate, h.frame_length,
                                h.samples_per_frame}),
              std::vector<int>({e.version, e.layer, e.channels, e.sample_rate, e.bitrate, e.frame_length,
                                e.samples_per_frame}))
        << std::hex << static_cast<unsigned>(static_cast<std::uint8_t>(c.header[1])) << " "
        << static_cast<unsigned>(static_cast<std::uint8_t>(c.header[2]));
  }
}

TEST(MP3FrameHeader, RejectsWhatIsNotAFrame) {
  for (const std::string& b : {bytes({0xFF, 0xFB, 0x00, 0x64}),    // free format
                               bytes({0xFF, 0xFB, 0xF0, 0x64}),    // bitrate index 15
                               bytes({0xFF, 0xFB, 0x9C, 0x64}),    // sample-rate index 3
                               bytes({0xFF, 0xF9, 0x90, 0x64}),    // layer bits 00
                               bytes({0xFF, 0xDB, 0x90, 0x64}),    // sync incomplete
                               bytes({0x7F, 0xFB, 0x90, 0x64})}) {
    MP3FrameHeader h;
    EXPECT_FALSE(parse_header(reinterpret_cast<const std::uint8_t*>(b.data()), h));
  }
}

class MP3Reader : public ::testing::Test {
 protected:
  FileReaderMP3& open(const std::string& contents) {
    test::write_file(dir_.file("a.mp3"), contents);
    reader = std::make_unique<FileReaderMP3>(dir_.wide("a.mp3"));
    return *reader;
  }
  // The fill byte of each frame handed out (the frames of `frames` count from 1).
  std::vector<int> pull_all() {
    std::vector<int> ids;
    for (int guard = 0; guard < 100000; ++guard) {
      MP3Data b;
      reader->get(b, 16384);
      if (b.data.empty()) return ids;
      EXPECT_EQ(b.data.size(), FileReaderMP3::block_bytes);
      ids.push_back(b.frame_length > 4 ? b.data.data()[4] : -1);
    }
    ADD_FAILURE() << "the reader never ended";
    return ids;
  }
  static std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  }
  test::TempDir dir_;
  std::unique_ptr<FileReaderMP3> reader;
};

TEST_F(MP3Reader, LocksOnAfterLeadingGarbageAndDeliversEveryFrame) {
  open(std::string(3000, 'x') + frames(30));
  ASSERT_TRUE(reader->is_valid());
  EXPECT_EQ(reader->channels(), 2);
  EXPECT_EQ(reader->sample_rate(), 44100);
  EXPECT_EQ(reader->bitrate(), 128000);
  EXPECT_EQ(reader->bits_per_sample(), 16);
  EXPECT_EQ(reader->position(), 3000);
  EXPECT_EQ(pull_all(), range(1, 30));  // the last frame ends exactly at the end of the file
  EXPECT_TRUE(reader->at_end());
}

TEST_F(MP3Reader, SkipsGarbageAndFramesOfAnotherKind) {
  // A false sync inside the garbage, a 48 kHz frame, then the stream goes on.
  open(frames(5) + "junk" + l3_48k.substr(0, 3) + std::string(5000, '\x01') + frame(l3_48k, 'z') + frames(5));
  ASSERT_TRUE(reader->is_valid());
  EXPECT_EQ(pull_all(), std::vector<int>({1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
}

TEST_F(MP3Reader, SkipsAnID3v2TagLargerThanItsBuffer) {
  // The tag's contents are full of headers that would lock on if they were searched.
  std::string tag_body = frames(40);
  std::string tag = "ID3" + bytes({3, 0, 0});
  const std::size_t n = tag_body.size();
  tag += bytes({static_cast<int>((n >> 21) & 0x7F), static_cast<int>((n >> 14) & 0x7F),
                static_cast<int>((n >> 7) & 0x7F), static_cast<int>(n & 0x7F)});
  open(tag + tag_body + frames(3, l3_48k));
  ASSERT_TRUE(reader->is_valid());
  EXPECT_EQ(reader->sample_rate(), 48000);
  EXPECT_EQ(pull_all(), range(1, 3));
  // Seeking to the start lands after the tag, not in it.
  reader->set_position(0);
  EXPECT_EQ(reader->position(), static_cast<int>(10 + n));
  EXPECT_EQ(pull_all(), range(1, 3));
}

TEST_F(MP3Reader, FindsFramesAfterLongGarbageAcrossRefills) {
  // Garbage longer than the buffer after a seek to the start: the search goes on over it.
  open(std::string(25000, '\0') + frames(4));
  ASSERT_TRUE(reader->is_valid());
  reader->set_position(0);
  EXPECT_EQ(pull_all(), range(1, 4));
}

TEST_F(MP3Reader, ATruncatedLastFrameEndsTheStream) {
  std::string s = frames(6);
  open(s.substr(0, s.size() - 40));
  EXPECT_EQ(pull_all(), range(1, 5));
  EXPECT_TRUE(reader->at_end());
}

TEST_F(MP3Reader, AnEmptyFileIsValidAndEndsAtOnce) {
  open("");
  EXPECT_TRUE(reader->is_valid());
  EXPECT_TRUE(reader->at_end());
  EXPECT_EQ(reader->length(), 0);
  EXPECT_EQ(reader->sample_rate(), 0);
  EXPECT_DOUBLE_EQ(reader->length_seconds(), 0.0);
  EXPECT_TRUE(pull_all().empty());
}

TEST_F(MP3Reader, FilesWithoutTwoAgreeingFramesAreNotMP3) {
  const std::vector<std::string> files = {
      std::string(100, 'a'),
      frame(l3_44k),                                   // a single frame
      frame(l3_44k) + frame(l3_48k) + frame(l3_44k),  // no two in a row agree
      std::string(300000, '\xFF'),                     // sync bits everywhere, never a header
  };
  for (const std::string& f : files) {
    const auto start = std::chrono::steady_clock::now();
    open(f);
    EXPECT_FALSE(reader->is_valid()) << f.size();
    EXPECT_TRUE(reader->at_end());
    EXPECT_TRUE(pull_all().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST_F(MP3Reader, SeeksByBytesAndResynchronises) {
  open(frames(20));
  reader->set_position(417 * 7 + 100);  // inside frame 8: the next whole frame is 9
  EXPECT_EQ(reader->position(), 417 * 7 + 100);
  EXPECT_EQ(pull_all(), range(9, 20));
  reader->set_position(1 << 30);
  EXPECT_EQ(reader->position(), 417 * 20);
  EXPECT_TRUE(reader->at_end());
  EXPECT_TRUE(pull_all().empty());
  reader->set_position(-5);
  EXPECT_EQ(pull_all(), range(1, 20));
}

TEST_F(MP3Reader, TimesTheStreamByTheFirstFramesBitRate) {
  std::string s = frames(2);
  s.resize(4000000, '\0');
  open(s);
  ASSERT_TRUE(reader->is_valid());
  EXPECT_DOUBLE_EQ(reader->length_seconds(), 250.0);
  EXPECT_EQ(reader->to_position(10.0), 160000);
  reader->set_position_seconds(10.0);
  EXPECT_EQ(reader->position(), 160000);
}

TEST_F(MP3Reader, ReadsTheFixturesToTheirEnd) {
  struct Case {
    const char* file;
    int frames_at_least;
  };
  for (const Case& c : {Case{"mp3_44k_stereo.mp3", 78}, Case{"mp3_garbage_between.mp3", 40},
                        Case{"mp3_other_rate_frame.mp3", 40}, Case{"mp3_in_riff.wav", 40},
                        Case{"mp3_tags.mp3", 10}, Case{"mp2_44k_stereo.mp2", 38}}) {
    reader = std::make_unique<FileReaderMP3>(codec_test::wide(codec_test::fixture(c.file)));
    EXPECT_TRUE(reader->is_valid()) << c.file;
    EXPECT_GE(static_cast<int>(pull_all().size()), c.frames_at_least) << c.file;
  }
}

// ID3v1: the last "TAG" within the last 1,000 bytes and the 125 bytes after it.
std::string id3v1(const std::string& title, const std::string& comment = "", int genre = 17) {
  std::string t = "TAG";
  auto field = [&t](std::string s, std::size_t n) {
    s.resize(n, '\0');
    t += s;
  };
  field(title, 30);
  field("Artist", 30);
  field("Album", 30);
  field("1999", 4);
  field(comment, 30);
  t += static_cast<char>(genre);
  return t;
}

TEST(ID3v1, ReadsTheTagFields) {
  struct Case {
    const char* name;
    std::string contents;
    bool present;
    std::u16string title;
    std::u16string comment;
    int track;
  };
  std::string track_comment = "nice";
  track_comment.resize(30, '\0');
  track_comment[29] = 7;
  const std::vector<Case> cases = {
      {"plain", frames(2) + id3v1("Song", "Comment"), true, u"Song", u"Comment", 0},
      {"track in the comment", frames(2) + id3v1("Song", track_comment), true, u"Song", u"nice", 7},
      {"title padded with spaces", id3v1("Song" + std::string(26, ' ')), true, u"Song", u"", 0},
      {"Windows-1252", id3v1("Caf\xE9"), true, u"Caf\u00E9", u"", 0},
      {"UTF-8", id3v1("Caf\xC3\xA9"), true, u"Caf\u00E9", u"", 0},
      {"cut at the first zero", id3v1(std::string("Ab\0cd", 5)), true, u"Ab", u"", 0},
      {"no tag", frames(3), false, u"", u"", 0},
      {"tag too short", frames(2) + id3v1("Song").substr(0, 100), false, u"", u"", 0},
      {"TAG further back than 1,000 bytes", id3v1("Song") + std::string(1000, 'x'), false, u"", u"", 0},
      {"empty file", "", false, u"", u"", 0},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::write_file(dir.file("a.mp3"), c.contents);
    audio::ID3v1 tag;
    EXPECT_EQ(tag.read(dir.wide("a.mp3")), c.present) << c.name;
    EXPECT_EQ(tag.present, c.present) << c.name;
    EXPECT_EQ(tag.title, c.title) << c.name;
    EXPECT_EQ(tag.comment, c.comment) << c.name;
    EXPECT_EQ(tag.track, c.track) << c.name;
    if (c.present) {
      EXPECT_EQ(tag.artist, u"Artist");
      EXPECT_EQ(tag.album, u"Album");
      EXPECT_EQ(tag.year, u"1999");
      EXPECT_EQ(tag.genre, 17);
    }
  }
}

TEST(ID3v1, ReadsTheFixtureWrittenByLame) {
  audio::ID3v1 tag;
  ASSERT_TRUE(tag.read(codec_test::wide(codec_test::fixture("mp3_tags.mp3"))));
  EXPECT_EQ(tag.title, u"Caf\u00E9 tune");
  EXPECT_EQ(tag.artist, u"Tunewell");
  EXPECT_EQ(tag.track, 7);
}

}  // namespace
