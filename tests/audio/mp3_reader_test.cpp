// The MP3 stream reader: frame headers, locking on, resynchronising over garbage, tags and
// frames of another kind, the end of the stream, seeking and timing (by the first frame's
// bit rate or by a Xing or VBRI header); and the ID3v1 tag.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "audio/file_reader_mp3.h"
#include "audio/id3v1.h"
#include "audio/mp3_frame_header.h"
#include "tests/audio/codec_test_util.h"

namespace mp3_reader_test {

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

std::string be16(std::uint32_t v) { return bytes({static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)}); }
std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// An ID3v2 header with the given flags; the size is written 7 bits a byte (syncsafe)
// unless `raw`, which writes its four bytes as they are.
std::string id3v2(int major, int flags, std::uint32_t size, bool raw = false) {
  const std::string size_bytes =
      raw ? be32(size)
          : bytes({static_cast<int>((size >> 21) & 0x7F), static_cast<int>((size >> 14) & 0x7F),
                   static_cast<int>((size >> 7) & 0x7F), static_cast<int>(size & 0x7F)});
  return "ID3" + bytes({major, 0, flags}) + size_bytes;
}

// An APE tag as taggers append it: a header (when `with_header`), the items and a footer
// whose size counts the items and the footer.
std::string ape_tag(const std::string& items, bool with_header = true) {
  auto part = [&](bool header) {
    std::uint32_t flags = (with_header ? 0x80000000u : 0) | (header ? 0x20000000u : 0);
    return "APETAGEX" + test::u32(2000) + test::u32(static_cast<std::uint32_t>(items.size() + 32)) + test::u32(1) +
           test::u32(flags) + std::string(8, '\0');
  };
  return (with_header ? part(true) : "") + items + part(false);
}

// A VBR header frame on `header` (MPEG-1 stereo: the header is followed by 32 bytes of
// side information, then the VBR header), cut to the frame's length.
std::string vbr_frame(const std::string& vbr_header, const std::string& header = l3_44k) {
  std::string f = header + std::string(32, '\0') + vbr_header;
  f.resize(static_cast<std::size_t>(header_of(header).frame_length), '\0');
  return f;
}

// The fields of a Xing (or Info) header: those given are flagged present.
std::string xing(const char* id, std::optional<std::uint32_t> frame_count, std::optional<std::uint32_t> byte_count,
                 const std::vector<int>& toc = {}) {
  std::string fields;
  std::uint32_t flags = 0;
  if (frame_count) {
    flags |= 1;
    fields += be32(*frame_count);
  }
  if (byte_count) {
    flags |= 2;
    fields += be32(*byte_count);
  }
  if (!toc.empty()) flags |= 4;
  for (int t : toc) fields += static_cast<char>(t);
  return id + be32(flags) + fields;
}

// A Xing table of contents: entry i is the byte (in 256ths) at which i% of the time falls.
std::vector<int> toc(int (*byte_at_percent)(int)) {
  std::vector<int> t;
  for (int i = 0; i < 100; ++i) t.push_back(byte_at_percent(i));
  return t;
}

// A VBRI header: byte and frame counts, and a table of `sizes` (2-byte entries, scale 1),
// each covering `frames_per_entry` frames.
std::string vbri(std::uint32_t byte_count, std::uint32_t frame_count, const std::vector<std::uint32_t>& sizes,
                 std::uint32_t frames_per_entry, std::uint32_t entries = 0) {
  std::string h = "VBRI" + be16(1) + be16(0) + be16(75) + be32(byte_count) + be32(frame_count) +
                  be16(entries ? entries : static_cast<std::uint32_t>(sizes.size())) + be16(1) + be16(2) +
                  be16(frames_per_entry);
  for (std::uint32_t s : sizes) h += be16(s);
  return h;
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
  // Position and length count from the first frame.
  EXPECT_EQ(reader->position(), 0);
  EXPECT_EQ(reader->length(), 417 * 30);
  EXPECT_EQ(pull_all(), range(1, 30));  // the last frame ends exactly at the end of the file
  EXPECT_TRUE(reader->at_end());
}

TEST_F(MP3Reader, SkipsGarbageAndFramesOfAnotherKind) {
  // A false sync inside the garbage, a 48 kHz frame, then the stream goes on.
  open(frames(5) + "junk" + l3_48k.substr(0, 3) + std::string(5000, '\x01') + frame(l3_48k, 'z') + frames(5));
  ASSERT_TRUE(reader->is_valid());
  EXPECT_EQ(pull_all(), std::vector<int>({1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
}

TEST_F(MP3Reader, FindsFramesAfterLongGarbageAcrossRefills) {
  // Garbage longer than the buffer after a seek: the search goes on over it.
  open(frames(2) + std::string(25000, '\0') + frames(4));
  ASSERT_TRUE(reader->is_valid());
  reader->set_position(417 * 2);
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

TEST_F(MP3Reader, TagsAroundTheAudioAreNeitherPlayedNorTimed) {
  // The tags hold frame headers: searched or read as audio, they would lock on or play.
  const std::string in_tag = frames(40);  // more than the reader's buffer
  const std::string audio = frames(12, l3_48k);
  const std::int32_t audio_length = 12 * 384;
  struct Case {
    const char* name;
    std::string contents;
  };
  const std::vector<Case> cases = {
      {"ID3v2 tag", id3v2(3, 0, static_cast<std::uint32_t>(in_tag.size())) + in_tag + audio},
      {"ID3v2 tag with its footer", id3v2(4, 0x10, static_cast<std::uint32_t>(in_tag.size())) + in_tag + "3DI" +
                                        std::string(7, '\0') + audio},
      {"ID3v1 tag", audio + id3v1("Song")},
      {"APE and ID3v1 tags", audio + ape_tag(frames(3, l3_48k)) + id3v1("Song")},
      {"APE tag without its header", audio + ape_tag(frames(3, l3_48k), false)},
      {"ID3v2 tag and ID3v1 tag", id3v2(3, 0, 600) + in_tag.substr(0, 600) + audio + id3v1("Song")},
      // Sizes that cannot be right are not trusted: the byte search finds the frames.
      {"ID3v2 size past the end", id3v2(3, 0, 0x0FFFFFFF) + audio},
      {"ID3v2 size past the end with its footer", id3v2(4, 0x10, static_cast<std::uint32_t>(audio.size()) - 5) + audio},
      {"ID3v2 size not syncsafe", id3v2(3, 0, 0x00000180, true) + audio},
      {"ID3v2 size reaching into the ID3v1 tag", id3v2(3, 0, static_cast<std::uint32_t>(audio.size() + 20)) + audio +
                                                    id3v1("Song")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.contents);
    ASSERT_TRUE(reader->is_valid());
    EXPECT_EQ(reader->sample_rate(), 48000);
    EXPECT_EQ(reader->position(), 0);
    EXPECT_EQ(reader->length(), audio_length);
    EXPECT_DOUBLE_EQ(reader->length_seconds(), audio_length * 8 / 128000.0);
    EXPECT_EQ(pull_all(), range(1, 12));
    EXPECT_EQ(reader->position(), audio_length);
    // Seeks count from the first frame too.
    reader->set_position_seconds(0.0);
    EXPECT_EQ(reader->position(), 0);
    EXPECT_EQ(pull_all(), range(1, 12));
    reader->set_position(384 * 5);
    EXPECT_EQ(pull_all(), range(6, 12));
  }
  // A file that is nothing but a tag has no audio.
  open(id3v2(3, 0, 3000) + std::string(3000, 'x'));
  EXPECT_FALSE(reader->is_valid());
  EXPECT_TRUE(pull_all().empty());
}

TEST_F(MP3Reader, AFalseSyncWhereTheReaderSearchesIsNotTakenForAFrame) {
  // A header of the stream's own kind inside frame data or garbage: where the reader had
  // to search (after a seek, after garbage), a frame counts only when another follows it.
  struct Case {
    const char* name;
    std::string contents;
    std::int32_t seek;
    std::vector<int> expected;
  };
  std::string false_sync_in_frame = frames(20);
  false_sync_in_frame.replace(417 * 7 + 200, 4, l3_44k);  // 200 bytes into frame 8
  std::vector<int> both_halves = range(1, 5);
  for (int i : range(1, 5)) both_halves.push_back(i);
  const std::vector<Case> cases = {
      {"seek into a frame", false_sync_in_frame, 417 * 7 + 50, range(9, 20)},
      {"garbage between frames", frames(5) + "junk" + l3_44k + std::string(1000, 'x') + frames(5), 0, both_halves},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.contents);
    reader->set_position(c.seek);
    EXPECT_EQ(pull_all(), c.expected);
  }
}

TEST_F(MP3Reader, AVBRHeaderGivesTheLengthAndPlaysAsNothing) {
  // A header frame, then 50 frames (of 128 kbit/s, but the header's numbers win).
  const std::int32_t stream_bytes = 51 * 417;
  const double estimate = stream_bytes * 8 / 128000.0;
  const double hundred_frames = 100 * 1152 / 44100.0;
  const std::vector<int> linear = toc([](int i) { return i * 256 / 100; });
  std::vector<int> going_back = linear;
  going_back[40] = 10;
  const std::string low_rate = bytes({0xFF, 0xFB, 0x10, 0x64});  // 32 kbit/s: 104 bytes, too short for a table
  struct Case {
    const char* name;
    std::string header_frame;
    double seconds;
  };
  const std::vector<Case> cases = {
      {"Xing", vbr_frame(xing("Xing", 100, stream_bytes, linear)), hundred_frames},
      {"Info, frame count only", vbr_frame(xing("Info", 100, std::nullopt)), hundred_frames},
      {"VBRI", vbr_frame(vbri(stream_bytes, 100, {5000, 5000, 5000, 6267}, 25)), hundred_frames},
      // Numbers that cannot be right: the first frame's bit rate times the stream.
      {"frame count 0", vbr_frame(xing("Xing", 0, stream_bytes, linear)), estimate},
      {"frame count huge", vbr_frame(xing("Xing", 0xFFFFFFFF, stream_bytes, linear)), estimate},
      {"too many frames for the bytes", vbr_frame(xing("Xing", 2000, stream_bytes)), estimate},
      {"too few frames for the bytes", vbr_frame(xing("Xing", 3, stream_bytes)), estimate},
      {"byte count past the end", vbr_frame(xing("Xing", 100, stream_bytes + 1, linear)), estimate},
      {"table going back", vbr_frame(xing("Xing", 100, stream_bytes, going_back)), estimate},
      {"table past its frame", vbr_frame(xing("Xing", 100, 104 + 50 * 417, linear), low_rate),
       (104 + 50 * 417) * 8 / 32000.0},
      {"table only", vbr_frame(xing("Xing", std::nullopt, std::nullopt, linear)), estimate},
      {"VBRI frame count 0", vbr_frame(vbri(stream_bytes, 0, {5000, 5000, 5000, 6267}, 25)), estimate},
      {"VBRI table past its frame", vbr_frame(vbri(stream_bytes, 100, {5000}, 25, 300)), estimate},
      {"VBRI table past the end", vbr_frame(vbri(stream_bytes, 100, {5000, 5000, 5000, 9000}, 25)), estimate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.header_frame + frames(50));
    ASSERT_TRUE(reader->is_valid());
    EXPECT_NEAR(reader->length_seconds(), c.seconds, 1e-9);
    EXPECT_EQ(pull_all(), range(1, 50));
    EXPECT_NEAR(reader->position_seconds(), c.seconds, 1e-9);
    reader->set_position(0);
    EXPECT_EQ(pull_all(), range(1, 50));
  }
}

TEST_F(MP3Reader, AVBRTableMapsTimeToBytesAndBack) {
  const std::int32_t stream_bytes = 51 * 417;
  const double length = 100 * 1152 / 44100.0;
  // Half the time in the first quarter of the bytes, then the rest evenly.
  const std::vector<int> slow_start = toc([](int i) { return i < 50 ? i * 64 / 50 : 64 + (i - 50) * 192 / 50; });
  struct Point {
    double time;  // share of the length
    double bytes;
  };
  struct Case {
    const char* name;
    std::string header_frame;
    std::vector<Point> points;
    int frame_after_middle;  // the first whole frame after the middle's byte
  };
  const std::vector<Case> cases = {
      {"Xing", vbr_frame(xing("Xing", 100, stream_bytes, slow_start)),
       {{0.0, 0.0}, {0.5, stream_bytes / 4.0}, {0.75, stream_bytes * 0.625}, {1.0, stream_bytes}}, 13},
      {"VBRI", vbr_frame(vbri(stream_bytes, 100, {2000, 4000, 6000, 9267}, 25)),
       {{0.25, 2000}, {0.5, 6000}, {0.625, 9000}, {0.75, 12000}, {1.0, stream_bytes}}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.header_frame + frames(50));
    for (const Point& p : c.points) {
      EXPECT_NEAR(reader->to_position(p.time * length), p.bytes, 1.0) << p.time;
      EXPECT_NEAR(reader->to_seconds(static_cast<std::int32_t>(p.bytes)), p.time * length, 1e-3) << p.bytes;
    }
    // Out of range, both ways.
    EXPECT_EQ(reader->to_position(-3.0), 0);
    EXPECT_EQ(reader->to_position(1e12), stream_bytes);
    EXPECT_NEAR(reader->to_seconds(stream_bytes * 2), length, 1e-9);
    EXPECT_EQ(reader->bitrate(), 64000);  // the mean of the audio frames, 63,855 bit/s
    reader->set_position_seconds(length / 2);
    EXPECT_EQ(pull_all(), range(c.frame_after_middle, 50));
  }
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
