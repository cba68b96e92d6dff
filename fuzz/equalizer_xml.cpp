// Equalizer.xml on hostile input: the user's file is read through the program's own reader,
// which must give values the filter can take (frequency and width above 0, nothing that is
// not a number); then the values are applied to an equalizer as switching it on does, and
// a loud block goes through it: the filter either works or bypasses, it never breaks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/equalizer_pcm.h"
#include "foundation/paths.h"
#include "fuzz/input_file.h"
#include "player/equalizer_file.h"

using fuzz::scratch;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The user's folder holds the input; the program folder is one without the file, so the
  // defaults stand behind a file that does not load.
  const std::filesystem::path user = scratch().path() / "user";
  const std::filesystem::path program = scratch().path() / "program";
  std::filesystem::create_directories(user);
  const std::string path = (user / "Equalizer.xml").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  const player::EqualizerValues values =
      player::read_equalizer_values(os::from_native_path(user.string()), os::from_native_path(program.string()));
  std::filesystem::remove(path);  // libFuzzer may end without running atexit handlers
  check(std::isfinite(values.frequency) && values.frequency > 0.0, "a usable frequency");
  check(std::isfinite(values.width) && values.width > 0.0, "a usable width");
  check(std::isfinite(values.amplitude), "a usable amplitude");

  // A square wave at full scale in stereo 16 bit, through the equalizer switched on, then
  // the end of the stream: every frame comes out, after the look-ahead's silence when the
  // filter works.
  constexpr int frames = 4096;
  std::vector<std::int16_t> samples(frames * 2);
  for (int i = 0; i < frames * 2; ++i) samples[i] = (i / 64) % 2 ? 32767 : -32768;
  audio::EqualizerPCM equalizer;
  player::apply_equalizer_values(equalizer, true, values);
  audio::PCMData in;
  in.data = audio::SharedBuffer(samples.data(), static_cast<std::int32_t>(samples.size() * 2));
  in.channels = 2;
  in.bits_per_sample = 16;
  in.sample_rate = size % 2 ? 44100 : 8000;
  // The player thread calls process under the lock.
  liba::Lock hold(equalizer.lock);
  audio::PCMData out;
  equalizer.process(out, in);
  std::int32_t total = out.frames();
  audio::PCMData rest;
  equalizer.process(rest, audio::PCMData{});
  total += rest.frames();
  // Filtered, the output begins with the tenth of a second the limiter looks ahead.
  check(total == frames || total == frames + in.sample_rate / 10, "every frame comes out");
  return 0;
}
