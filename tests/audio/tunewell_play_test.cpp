// The tunewell-play tool, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/audio/audio_test_util.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

Result run_play(const test::TempDir& dir, const std::string& args) {
  const std::string command = std::string(TUNEWELL_BINARY_DIR) + "/tools/tunewell-play " + args + " > " +
                              dir.file("stdout") + " 2> " + dir.file("stderr") + "; echo $? > " + dir.file("status");
  std::system(command.c_str());
  return {std::atoi(test::read_file(dir.file("status")).c_str()), test::read_file(dir.file("stdout")),
          test::read_file(dir.file("stderr"))};
}

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

class TunewellPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = audio_test::counting_samples(2 * 22050, 1);  // 0.5 s
    b_ = audio_test::counting_samples(2 * 4410, 5);   // 0.1 s
    test::write_file(dir_.file("a.wav"), audio_test::make_wav(audio_test::WavSpec{}, a_));
    test::write_file(dir_.file("b.wav"), audio_test::make_wav(audio_test::WavSpec{}, b_));
    test::write_file(dir_.file("text.wav"), "not audio at all");
  }
  std::string data_of(const std::string& name) {
    const std::string f = test::read_file(dir_.file(name));
    return f.size() >= 44 ? f.substr(44) : "";
  }
  test::TempDir dir_;
  std::string a_, b_;
};

TEST_F(TunewellPlay, PlaysEachFileAndReportsTheOneNoFormatRecognises) {
  const Result r = run_play(dir_, "--out " + dir_.file("out.wav") + " " + dir_.file("a.wav") + " " +
                                      dir_.file("text.wav") + " " + dir_.file("b.wav"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("text.wav"), std::string::npos);
  ASSERT_EQ(lines(r.out), 3u) << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "PCM  a.wav  2 ch  44100 Hz  16 bit  0.500 s");
  EXPECT_NE(r.out.find("b.wav  2 ch  44100 Hz  16 bit  0.100 s"), std::string::npos);
  EXPECT_NE(r.out.find("frames played 26460 (0.600 s of audio)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("real-time factor"), std::string::npos);
  EXPECT_EQ(data_of("out.wav"), a_ + b_);
}

TEST_F(TunewellPlay, TheEqualizerDelaysByATenthAndHandsItOutAtTheEnd) {
  const Result r = run_play(dir_, "--eq --out " + dir_.file("out.wav") + " " + dir_.file("a.wav"));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string out = data_of("out.wav");
  ASSERT_EQ(out.size(), a_.size() + 4410 * 4);
  EXPECT_EQ(out.substr(0, 4410 * 4), std::string(4410 * 4, '\0'));
  EXPECT_NE(out.substr(4410 * 4), a_);  // filtered
}

TEST_F(TunewellPlay, SeeksIntoEachFile) {
  const Result r = run_play(dir_, "--seek 0.25 --out " + dir_.file("out.wav") + " " + dir_.file("a.wav"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(data_of("out.wav"), a_.substr(a_.size() / 2));
}

TEST_F(TunewellPlay, NullOutputAndUsage) {
  Result r = run_play(dir_, "--null " + dir_.file("a.wav"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("frames played 22050"), std::string::npos) << r.out;
  r = run_play(dir_, "--null");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("usage"), std::string::npos);
  r = run_play(dir_, "--bogus " + dir_.file("a.wav"));
  EXPECT_EQ(r.status, 2);
}

// Names as Linux has them: a '\' is a character of the name, not a folder, and a name that
// is not UTF-8 (Latin-1 from an old memory card) still opens; the title shows such a byte
// as the replacement character.
TEST_F(TunewellPlay, PlaysFilesWhateverTheirNames) {
  std::filesystem::create_directory(dir_.file("back"));
  test::write_file(dir_.file("back/slash.wav"), "not audio: the wrong file");
  for (const std::string name : {"back\\slash.wav", "caf\xE9.wav"}) {
    SCOPED_TRACE(name);
    test::write_file(dir_.file(name), test::read_file(dir_.file("b.wav")));
    const Result r = run_play(dir_, "--out " + dir_.file("out.wav") + " '" + dir_.file(name) + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  2 ch  44100 Hz  16 bit  0.100 s\n"), std::string::npos) << r.out;
    EXPECT_TRUE(data_of("out.wav") == b_) << "what b.wav holds is played";
  }
  const Result r = run_play(dir_, "--null '" + dir_.file("caf\xE9.wav") + "'");
  EXPECT_EQ(r.out.substr(0, r.out.find("  2 ch")), "PCM  caf\uFFFD.wav");
}

// A recording past 2 GiB plays as far as a 32-bit position reaches: its length is what
// the file holds up to there, whatever its size field says, and never wraps negative.
TEST_F(TunewellPlay, ALongRecordingPlaysAsFarAsPositionsReach) {
  constexpr std::uint64_t gib = std::uint64_t{1} << 30;
  struct Case {
    const char* what;
    std::uint64_t file_size;
    std::int64_t size_field;  // -1: the data's size, as far as 32 bits hold it
  };
  const Case cases[] = {{"2.5 GiB, size field true", 2 * gib + gib / 2, -1},
                        {"2.5 GiB, size field 0xFFFFFFFF", 2 * gib + gib / 2, 0xFFFFFFFF},
                        {"5 GiB", 5 * gib, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.file("long.wav");
    const std::int64_t data = c.size_field >= 0 ? c.size_field : static_cast<std::int64_t>(c.file_size - 44);
    test::write_file(path, audio_test::make_wav(audio_test::WavSpec{}, "", "", "", data));
    std::filesystem::resize_file(path, c.file_size);  // sparse: silence that costs no space
    // The whole frames before 2^31 - 1: (2147483647 - 44) / 4 = 536870900 frames.
    const Result r = run_play(dir_, "--null --seek 12173 " + path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  16 bit  12173.943 s\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames played 41600 "), std::string::npos) << r.out;
  }
}

}  // namespace
