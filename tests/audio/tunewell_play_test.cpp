// The tunewell-play tool, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "player/version.h"
#include "tests/audio/audio_test_util.h"

namespace tunewell_play_test {

struct Result {
  int status;
  std::string out, err;
};

const std::string built_tool = std::string(TUNEWELL_BINARY_DIR) + "/tools/tunewell-play";

// `environment`: assignments (NAME=value ...) for the tool alone.
Result run_play(const test::TempDir& dir, const std::string& args, const std::string& environment = "",
                const std::string& tool = built_tool) {
  const std::string command = environment + " " + tool + " " + args + " > " +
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

TEST_F(TunewellPlay, HelpAndVersionAnswerOnStandardOutput) {
  Result r = run_play(dir_, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: tunewell-play", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  r = run_play(dir_, "--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "tunewell-play " TUNEWELL_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

// What --out leaves is exactly what played: an old file never survives, and when nothing
// played there is no file at all.
TEST_F(TunewellPlay, OutReplacesTheOldFileAndHoldsExactlyWhatPlayed) {
  const std::string out = dir_.file("out.wav");
  test::write_file(out, audio_test::make_wav(audio_test::WavSpec{}, audio_test::counting_samples(2000, 99)));
  Result r = run_play(dir_, "--out " + out + " " + dir_.file("text.wav"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_FALSE(test::file_exists(out)) << "the old run's sound is still there";

  test::write_file(out, audio_test::make_wav(audio_test::WavSpec{}, audio_test::counting_samples(200000, 99)));
  r = run_play(dir_, "--out " + out + " " + dir_.file("b.wav"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(data_of("out.wav") == b_);
  EXPECT_EQ(test::read_file(out).size(), 44 + b_.size());
}

// Trouble with the output is one line on standard error and a status of 1, never silence.
TEST_F(TunewellPlay, AnOutputThatCannotTakeAFileSaysWhy) {
  // A folder that does not exist: nothing can be played.
  Result r = run_play(dir_, "--out " + dir_.file("missing/out.wav") + " " + dir_.file("a.wav"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find(dir_.file("missing/out.wav")), std::string::npos) << r.err;

  // A file of another format than the one the output file holds is skipped; the others play.
  test::write_file(dir_.file("mono.wav"), audio_test::make_wav({1, 1, 8000, 16000, 2, 16}, std::string(1600, '\x01')));
  r = run_play(dir_, "--out " + dir_.file("out.wav") + " " + dir_.file("a.wav") + " " + dir_.file("mono.wav") + " " +
                         dir_.file("b.wav"));
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("mono.wav"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("8000 Hz"), std::string::npos) << r.err;
  EXPECT_TRUE(data_of("out.wav") == a_ + b_);

  // A format the sound device refuses; the reason is in the log too, which a copy of the
  // tool writes beside itself.
  test::write_file(dir_.file("12bit.wav"),
                   audio_test::make_wav({1, 2, 44100, 132300, 3, 12}, std::string(3000, '\x01')));
  std::filesystem::copy_file(built_tool, dir_.file("tunewell-play"));
  r = run_play(dir_, dir_.file("12bit.wav"), "TUNEWELL_LOG=1 TUNEWELL_AUDIO=sdl SDL_AUDIODRIVER=dummy",
               dir_.file("tunewell-play"));
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("12bit.wav"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("12-bit"), std::string::npos) << r.err;
  std::string log = test::read_file(dir_.file("tunewell-play.txt"));
  std::erase(log, '\0');  // UTF-16LE of ASCII text
  EXPECT_NE(log.find("12-bit samples cannot be played"), std::string::npos) << log;
}

// 24-bit files reach the sound device (widened to 32 bits) and a WAV output as they are.
TEST_F(TunewellPlay, Plays24BitFiles) {
  const std::string file = test::fixture("audio/pcm24_stereo_ffmpeg.wav");
  const std::string bytes = test::read_file(file);
  const std::string samples = bytes.substr(bytes.find("data") + 8);
  ASSERT_EQ(samples.size(), 2400u);  // 400 frames
  Result r = run_play(dir_, file, "TUNEWELL_AUDIO=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=1 SDL_DISKAUDIOFILE=" +
                                      dir_.file("out.raw"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("frames played 400 "), std::string::npos) << r.out;
  std::string widened;
  for (std::size_t i = 0; i < samples.size(); i += 3) widened += '\0' + samples.substr(i, 3);
  EXPECT_NE(test::read_file(dir_.file("out.raw")).find(widened), std::string::npos);

  r = run_play(dir_, "--out " + dir_.file("out.wav") + " " + file);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string out = test::read_file(dir_.file("out.wav"));
  EXPECT_EQ(out.substr(34, 2), test::u16(24));
  EXPECT_TRUE(out.substr(44) == samples);
}

// Files whose writer never filled in the sizes: the length shown, and the frames played,
// are what the file holds.
TEST_F(TunewellPlay, UnfinishedFilesPlayWhatTheyHold) {
  struct Case {
    const char* file;
    int frames;
  };
  const Case cases[] = {{"pipe_ffmpeg.wav", 2000},       {"truncated_sox.wav", 1001},
                        {"pipe_ffmpeg_adpcm.wav", 4072}, {"crashed_ffmpeg_adpcm.wav", 6108},
                        {"pipe_ffmpeg_gsm.wav", 4160},   {"crashed_ffmpeg_gsm.wav", 3200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Result r = run_play(dir_, "--null " + test::fixture(std::string("audio/") + c.file));
    EXPECT_EQ(r.status, 0) << r.err;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f s", c.frames / 8000.0);
    EXPECT_NE(r.out.find(std::string("8000 Hz  16 bit  ") + seconds + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames played " + std::to_string(c.frames) + " (" + seconds + " of audio)"),
              std::string::npos)
        << r.out;
  }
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
