// The tunewell-play tool, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

}  // namespace
