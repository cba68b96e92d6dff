// The WAV parser and the PCM reader: which files are recognised, and how the reader pulls,
// seeks and converts positions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "audio/file_reader_wav_pcm.h"
#include "tests/audio/audio_test_util.h"

namespace wav_reader_test {

using audio::FileReaderWAVPCM;
using audio::PCMData;
using audio_test::chunk;
using audio_test::make_wav;
using audio_test::WavSpec;

// Returns the two bytes test::put_u16 appends for v, so a 16-bit field can be joined into a header
// with +.
std::string u16le(std::uint16_t v) {
  std::string s;
  test::put_u16(s, v);
  return s;
}

// The extension of WAVE_FORMAT_EXTENSIBLE: size 22, valid bits, channel mask, sub-format.
std::string extensible(std::uint16_t sub_format, std::uint16_t size = 22) {
  // The extension opens with its own size field, then 16 valid bits per sample; a size under 22
  // makes the reader reject the file, as the short-extension case expects.
  std::string e = u16le(size) + u16le(16);
  // The channel mask, as a 32-bit field.
  test::put_u32(e, 3);
  // The sub-format's first two bytes carry the format tag: 1 is accepted as PCM, 3 (float) is
  // rejected.
  e += u16le(sub_format);
  // The remaining 14 bytes of the sub-format are held fixed; passing the length keeps the embedded
  // zero bytes, which a plain C string would stop at.
  e += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  return e;
}

// 200 samples of 2 bytes make 400 bytes; at 4 bytes per stereo frame that is 100 frames, and the
// PCM reader reports length() as those 400 bytes.
const std::string kData = audio_test::counting_samples(200);  // 100 stereo frames

// A plain 16-bit stereo file with `chunks` between "WAVE" and `fmt `.
std::string before_fmt(const std::string& chunks) {
  const std::string w = make_wav(WavSpec{}, kData);
  // The first 12 bytes are "RIFF", its size and "WAVE", so the extra chunks land just before `fmt
  // `.
  return w.substr(0, 12) + chunks + w.substr(12);
}

// Starts from the default spec and applies one change, so each case states only the field it
// alters.
WavSpec spec_with(const std::function<void(WavSpec&)>& change) {
  WavSpec s;
  change(s);
  return s;
}

// Writes the bytes to a temporary directory and opens a PCM reader on the copy; the directory
// lives as long as the object.
class WavFile {
 public:
  explicit WavFile(const std::string& bytes) {
    test::write_file(dir_.file("a.wav"), bytes);
    reader = std::make_unique<FileReaderWAVPCM>(dir_.wide("a.wav"));
  }
  // Pulls until an empty block; returns everything pulled.
  std::string pull_all(int frames = 16384) {
    std::string all;
    // The guard turns a reader that never hands out an empty block into a test failure instead of
    // a hang.
    for (int guard = 0; guard < 100000; ++guard) {
      PCMData b;
      reader->get(b, frames);
      if (b.data.empty()) return all;
      all += audio_test::bytes_of(b);
    }
    ADD_FAILURE() << "the reader never ended";
    return all;
  }
  std::unique_ptr<FileReaderWAVPCM> reader;

 private:
  test::TempDir dir_;
};

struct ParseCase {
  const char* name;
  std::string bytes;
  bool recognised;
};

std::vector<ParseCase> parse_cases() {
  // The base layout slices below rely on: the `fmt ` size field sits at byte 16, its 16-byte body
  // ends at 36 where the `data` header starts, and the payload begins at 44.
  const std::string good = make_wav(WavSpec{}, kData);
  std::vector<ParseCase> cases = {
      {"16-bit stereo PCM", good, true},
      {"8-bit mono PCM", make_wav({1, 1, 8000, 8000, 1, 8}, std::string(50, '\x80')), true},
      {"LIST chunk between fmt and data", make_wav(WavSpec{}, kData, "", chunk("LIST", "INFOxxxx")), true},
      {"fmt chunk of 18 bytes (extension size 0)", make_wav(WavSpec{}, kData, u16le(0)), true},
      {"fmt chunk of 18 bytes, then a fact chunk", make_wav(WavSpec{}, kData, u16le(0), chunk("fact", "abcd")), true},
      {"extensible with the PCM sub-format",
       make_wav(spec_with([](WavSpec& s) { s.format_tag = 0xFFFE; }), kData, extensible(1)), true},
      {"extensible with the float sub-format",
       make_wav(spec_with([](WavSpec& s) { s.format_tag = 0xFFFE; }), kData, extensible(3)), false},
      {"extensible with a short extension size",
       make_wav(spec_with([](WavSpec& s) { s.format_tag = 0xFFFE; }), kData, extensible(1, 10)), false},
      {"extensible without its extension", make_wav(spec_with([](WavSpec& s) { s.format_tag = 0xFFFE; }), kData),
       false},
      {"format tag 2 (ADPCM)", make_wav(spec_with([](WavSpec& s) { s.format_tag = 2; }), kData), false},
      {"format tag 3 (float)", make_wav(spec_with([](WavSpec& s) { s.format_tag = 3; }), kData), false},
      {"\"riff\" in lower case", "riff" + good.substr(4), false},
      {"\"RIFX\"", "RIFX" + good.substr(4), false},
      {"\"WAVe\"", good.substr(0, 8) + "WAVe" + good.substr(12), false},
      // ffmpeg -rf64 auto writes JUNK before `fmt `; odd-sized chunks carry a pad byte.
      {"a chunk between WAVE and fmt", before_fmt(chunk("JUNK", std::string(28, '\0'))), true},
      {"an odd-sized chunk before fmt, with its pad byte", before_fmt(chunk("JUNK", "abc") + '\0'), true},
      {"an odd-sized chunk between fmt and data, with its pad byte",
       make_wav(WavSpec{}, kData, "", chunk("id3 ", "ID3v2") + '\0' + chunk("LIST", "INFO")), true},
      {"a chunk before fmt whose size runs past the end", before_fmt(std::string("JUNK\xF0\xFF\xFF\xFF", 8)),
       false},
      {"no fmt chunk", "RIFF" + test::u32(12 + 400) + "WAVE" + chunk("data", kData), false},
      {"no data chunk", good.substr(0, 36) + chunk("LIST", "abcd"), false},
      {"a chunk whose size runs past the end",
       [] {
         // A LIST chunk that claims 0xFFFFFFF0 bytes but is followed by only four.
         std::string c = "LIST";
         test::put_u32(c, 0xFFFFFFF0);
         return make_wav(WavSpec{}, kData, "", c + "abcd");
       }(),
       false},
      {"a fmt size past the end", [] {
         // Overwrites the `fmt ` size field at byte 16 with 100,000, more than the whole file.
         std::string w = make_wav(WavSpec{}, kData);
         std::string size;
         test::put_u32(size, 100000);
         return w.replace(16, 4, size);
       }(),
       false},
      {"fmt size 0xFFFFFFFF", [] {
         std::string w = make_wav(WavSpec{}, kData);
         // The same field set to its largest value, where adding it to an offset can wrap in 32
         // bits.
         return w.replace(16, 4, "\xFF\xFF\xFF\xFF");
       }(),
       false},
      {"empty file", "", false},
      // Odd but well-formed headers are recognised; their streams must still end safely.
      {"zero channels", make_wav(spec_with([](WavSpec& s) { s.channels = 0; }), kData), true},
      {"zero block align", make_wav(spec_with([](WavSpec& s) { s.block_align = 0; }), kData), true},
      {"rate 0xFFFFFFFF", make_wav(spec_with([](WavSpec& s) { s.rate = 0xFFFFFFFF; }), kData), true},
      {"data size larger than the file", make_wav(WavSpec{}, kData, "", "", 1000000), true},
      {"data size 0xFFFFFFFF", make_wav(WavSpec{}, kData, "", "", 0xFFFFFFFF), true},
  };
  // Every cut of the header before the end of the data chunk's header.
  for (std::size_t n = 0; n < 44; ++n) cases.push_back({"truncated header", good.substr(0, n), false});
  return cases;
}

TEST(WavParser, RecognisesExactlyTheFilesItShould) {
  for (const ParseCase& c : parse_cases()) {
    SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)");
    WavFile f(c.bytes);
    EXPECT_EQ(f.reader->is_valid(), c.recognised);
    // Whatever the header says, pulling ends and seeking and conversions stay sane.
    f.reader->set_position(7);
    f.reader->length_seconds();
    f.reader->position_seconds();
    f.reader->to_position(1e12);
    f.reader->bitrate();
    f.reader->set_position(0);
    f.pull_all();
    // A rejected file must behave as already ended, whatever was asked of it before.
    if (!c.recognised) {
      PCMData b;
      EXPECT_TRUE(f.reader->get(b, 100).data.empty());
      EXPECT_TRUE(f.reader->at_end());
    }
  }
}

TEST(WavParser, RecognisedFilesDeliverTheirDataChunkExactly) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"plain", make_wav(WavSpec{}, kData)},
      {"LIST chunk", make_wav(WavSpec{}, kData, "", chunk("LIST", "INFOabcd"))},
      {"fmt of 18 bytes", make_wav(WavSpec{}, kData, u16le(0))},
      {"extensible PCM", make_wav(spec_with([](WavSpec& s) { s.format_tag = 0xFFFE; }), kData, extensible(1))},
      {"JUNK before fmt", before_fmt(chunk("JUNK", std::string(28, '\0')))},
      {"odd-sized chunks before and after fmt",
       [] {
         // The odd-sized chunk after `fmt ` goes in through make_wav; a 3-byte JUNK with its pad
         // byte is then spliced in before `fmt `.
         std::string w = make_wav(WavSpec{}, kData, "", chunk("id3 ", "ID3v2") + '\0');
         return w.substr(0, 12) + chunk("JUNK", "abc") + '\0' + w.substr(12);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavFile f(c.bytes);
    ASSERT_TRUE(f.reader->is_valid());
    EXPECT_EQ(f.reader->channels(), 2);
    EXPECT_EQ(f.reader->bits_per_sample(), 16);
    EXPECT_EQ(f.reader->sample_rate(), 44100);
    // Length counts bytes here: 100 frames of 4 bytes each.
    EXPECT_EQ(f.reader->length(), 400);
    EXPECT_EQ(f.reader->position(), 0);
    // Pulls of 16 frames are 64 bytes each, so the 400 bytes come as six full pulls and a last of
    // 16 bytes; any byte of a skipped or padded chunk would show up in the comparison.
    EXPECT_EQ(f.pull_all(16), kData);
    EXPECT_TRUE(f.reader->at_end());
  }
}

// A walk over chunk headers costs a read per chunk: a file of nothing but tiny chunks is
// given up on after a bounded number of them, while a handful of ordinary ones is read.
TEST(WavParser, TheChunkWalkIsBounded) {
  struct Case {
    const char* name;
    int chunks;
    bool recognised;
  };
  // Forty chunks must be read past; the 200,000-chunk run must be given up on rather than walked.
  for (const Case& c : {Case{"40 empty chunks", 40, true}, Case{"200,000 empty chunks", 200000, false}}) {
    SCOPED_TRACE(c.name);
    std::string tiny;
    for (int i = 0; i < c.chunks; ++i) tiny += chunk("JUNK", "");
    // The same run is tried before `fmt ` and between `fmt ` and `data`, so both walks are
    // bounded.
    EXPECT_EQ(WavFile(before_fmt(tiny)).reader->is_valid(), c.recognised);
    EXPECT_EQ(WavFile(make_wav(WavSpec{}, kData, "", tiny)).reader->is_valid(), c.recognised);
  }
}

// Files as sox and ffmpeg write them, some cut off or with sizes never filled in: every
// whole frame the file holds is delivered, and length and seconds say as much.
TEST(WavParser, ReadsFilesOfRealWriters) {
  struct Case {
    const char* file;
    int channels, bits, rate;
    int frames;  // whole frames of data the file holds
  };
  const Case cases[] = {
      {"extensible_24bit_mono.wav", 1, 24, 8000, 80},
      {"extensible_16bit_4ch.wav", 4, 16, 8000, 80},
      {"list_chunk.wav", 1, 16, 8000, 80},
      {"pcm24_stereo_ffmpeg.wav", 2, 24, 8000, 400},
      {"pipe_ffmpeg.wav", 1, 16, 8000, 2000},        // sizes 0xFFFFFFFF
      {"truncated_sox.wav", 2, 16, 8000, 1001},      // claims 4000 frames, ends inside the 1002nd
      {"junk_before_fmt_ffmpeg.wav", 1, 16, 8000, 80},
      {"odd_chunks.wav", 1, 8, 8000, 101},           // odd chunks before and after fmt, a padded data chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = test::read_file(test::fixture(std::string("audio/") + c.file));
    ASSERT_FALSE(bytes.empty());
    // The payload starts 8 bytes after the first "data", past the chunk's id and size.
    const std::size_t at = bytes.find("data") + 8;
    // Bytes per frame: for 24-bit stereo, 2 × 24 / 8 = 6.
    const int frame = c.channels * c.bits / 8;
    WavFile f(bytes);
    ASSERT_TRUE(f.reader->is_valid());
    EXPECT_EQ(f.reader->channels(), c.channels);
    EXPECT_EQ(f.reader->bits_per_sample(), c.bits);
    EXPECT_EQ(f.reader->sample_rate(), c.rate);
    // Length is in bytes: pcm24_stereo_ffmpeg.wav gives 400 × 6 = 2,400; truncated_sox.wav gives
    // 1,001 × 4, dropping the cut-off 1,002nd frame.
    EXPECT_EQ(f.reader->length(), c.frames * frame);
    // Seconds come from whole frames only, e.g. 400 / 8,000 = 0.05 s.
    EXPECT_DOUBLE_EQ(f.reader->length_seconds(), static_cast<double>(c.frames) / c.rate);
    const std::string pulled = f.pull_all();
    EXPECT_TRUE(pulled == bytes.substr(at, static_cast<std::size_t>(c.frames * frame))) << pulled.size() << " bytes";
    EXPECT_TRUE(f.reader->at_end());
  }
}

TEST(WavReaderPCM, ConvertsPositionsAndRates) {
  // 44,100 stereo frames of 4 bytes make 176,400 bytes per second, so the data is exactly 2 s.
  WavFile f(make_wav(WavSpec{}, std::string(176400 * 2, '\0')));
  FileReaderWAVPCM& r = *f.reader;
  EXPECT_EQ(r.to_position(1.0), 176400);
  // 0.5000001 × 176,400 is 88,200.0176 bytes, cut to 88,200, a whole number of 4-byte frames.
  EXPECT_EQ(r.to_position(0.5000001), 88200);  // truncated to a whole frame
  EXPECT_DOUBLE_EQ(r.to_seconds(176400), 1.0);
  // Bits per second: 176,400 bytes × 8.
  EXPECT_EQ(r.bitrate(), 1411200);
  EXPECT_DOUBLE_EQ(r.length_seconds(), 2.0);
  r.set_position_seconds(1.5);
  EXPECT_DOUBLE_EQ(r.position_seconds(), 1.5);
}

TEST(WavReaderPCM, SeeksToWholeFramesWithinTheFile) {
  WavFile f(make_wav(WavSpec{}, kData));
  FileReaderWAVPCM& r = *f.reader;
  // Byte 101 falls inside the 26th frame, so the position is rounded down to its start at 100.
  r.set_position(101);
  EXPECT_EQ(r.position(), 100);
  PCMData b;
  r.get(b, 1);
  // The next pull starts exactly there: one frame, bytes 100 to 103.
  EXPECT_EQ(audio_test::bytes_of(b), kData.substr(100, 4));
  r.set_position(-5);
  EXPECT_EQ(r.position(), 0);
  r.set_position(1 << 30);  // limited to the file's size
  // The bound is the whole file's size, 400 bytes of data plus the 44-byte header.
  EXPECT_LE(r.position(), static_cast<std::int32_t>(kData.size() + 44));
  EXPECT_TRUE(r.at_end());
  EXPECT_TRUE(r.get(b, 10).data.empty());
}

TEST(WavReaderPCM, TheLastPullReturnsWhatIsLeft) {
  WavFile f(make_wav(WavSpec{}, kData));  // 100 frames
  PCMData b;
  f.reader->get(b, 64);
  EXPECT_EQ(b.frames(), 64);
  f.reader->get(b, 64);
  // 100 frames in pulls of 64 leave 36 for the second pull, not a padded 64.
  EXPECT_EQ(b.frames(), 36);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.bits_per_sample, 16);
  EXPECT_EQ(b.sample_rate, 44100);
  EXPECT_TRUE(f.reader->at_end());
  EXPECT_TRUE(f.reader->get(b, 64).data.empty());
}

// A size field the writer never filled in (0xFFFFFFFF) or that promises more than the file
// holds: the data is what the file holds, in whole frames, however it is pulled.
TEST(WavReaderPCM, ASizeFieldPastTheEndMeansTheWholeFramesTheFileHolds) {
  struct Case {
    const char* name;
    std::int64_t size_field;
    std::string tail;  // bytes after the 100 frames
  };
  // 1,000 bytes claim 250 frames; the tails are 1 to 3 bytes, always less than a 4-byte frame, so
  // they are never delivered.
  const Case cases[] = {
      {"0xFFFFFFFF", 0xFFFFFFFF, ""},
      {"0xFFFFFFFF, a partial frame at the end", 0xFFFFFFFF, "\x01\x02\x03"},
      {"250 frames claimed", 1000, ""},
      {"250 frames claimed, a partial frame at the end", 1000, "\x01\x02"},
      {"2^31", 0x80000000LL, "\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavFile f(make_wav(WavSpec{}, kData + c.tail, "", "", c.size_field));
    FileReaderWAVPCM& r = *f.reader;
    ASSERT_TRUE(r.is_valid());
    EXPECT_EQ(r.length(), 400);
    EXPECT_DOUBLE_EQ(r.length_seconds(), 100.0 / 44100);
    for (int frames : {16384, 64, 7}) {
      r.set_position(0);
      const std::string pulled = f.pull_all(frames);
      EXPECT_TRUE(pulled == kData) << pulled.size() << " bytes in pulls of " << frames << " frames";
      EXPECT_TRUE(r.at_end());
    }
    // Byte 392 is frame 98, so two of the 100 frames remain.
    r.set_position(392);
    PCMData b;
    EXPECT_EQ(r.get(b, 16384).frames(), 2);
  }
}

TEST(WavReaderPCM, EightBitSamplesStayUnsigned) {
  // Bytes 0x00, 0x80 and 0xFF must come out unchanged: 8-bit data is not shifted to signed.
  WavFile f(make_wav({1, 1, 8000, 8000, 1, 8}, std::string("\x00\x80\xFF", 3)));
  PCMData b;
  f.reader->get(b, 10);
  EXPECT_EQ(audio_test::bytes_of(b), std::string("\x00\x80\xFF", 3));
  EXPECT_EQ(b.bits_per_sample, 8);
}

TEST(WavReaderPCM, ZeroBlockAlignNeitherSeeksNorDividesByZero) {
  WavFile f(make_wav(spec_with([](WavSpec& s) { s.block_align = 0; }), kData));
  FileReaderWAVPCM& r = *f.reader;
  // With no frame size a byte position cannot be aligned, so the seek leaves the position at 0.
  r.set_position(40);
  EXPECT_EQ(r.position(), 0);
  EXPECT_EQ(r.to_seconds(400), 0.0);
  EXPECT_FALSE(r.feed(100));
  PCMData b;
  EXPECT_TRUE(r.get(b, 100).data.empty());
}

// Records every block pushed to it: the bytes joined, how many blocks, and the largest block in
// frames.
struct Collector : audio::Consumer<PCMData> {
  std::string bytes;
  int blocks = 0;
  int largest = 0;
  void on_data(const PCMData& b) override {
    bytes += audio_test::bytes_of(b);
    ++blocks;
    largest = std::max(largest, b.frames());
  }
};

// 24,000 samples are 12,000 stereo frames, 48,000 bytes.
TEST(WavReaderPCM, FeedPushesAtLeastTheAmountInPullsOfAtMost5000Frames) {
  const std::string data = audio_test::counting_samples(2 * 12000);
  WavFile f(make_wav(WavSpec{}, data));
  Collector sink;
  audio::connect<PCMData>(f.reader.get(), &sink);
  // 44,001 bytes are 11,000 frames and one byte; the partial frame is rounded up, so 11,001 frames
  // are pushed, at most 5,000 per block (5,000, 5,000, 1,001).
  EXPECT_TRUE(f.reader->feed(4 * 11000 + 1));  // 11,000 frames and a byte
  EXPECT_EQ(sink.largest, 5000);
  EXPECT_EQ(sink.bytes, data.substr(0, 4 * 11001));
  // One second asks for 44,100 frames while 12,000 − 11,001 = 999 remain: feed returns false, yet
  // those 999 still reach the sink.
  EXPECT_FALSE(f.reader->feed_seconds(1.0));  // only 999 frames remain
  EXPECT_EQ(sink.bytes, data);
}

}  // namespace
