// tunewell-play: plays audio files through the program's own audio graph (play chain,
// equalizer, PCM player) to the sound device, a WAV file or nowhere, and reports what it
// played and how fast.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/equalizer_pcm.h"
#include "audio/play_chain_factory.h"
#include "audio/player_pcm.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/system/system.h"
#include "platform/wave_out/wave_out.h"

namespace {

const char usage[] =
    "usage: tunewell-play [--out FILE.wav | --null] [--eq] [--seek SECONDS] FILE...\n"
    "  --out FILE.wav  write what is played to FILE.wav instead of the sound device\n"
    "  --null          play to no output, as fast as the files decode\n"
    "  --eq            switch the equalizer on (80 Hz, 2 octaves, +8 dB)\n"
    "  --seek SECONDS  start each file that far in\n"
    "Without --out or --null the output is the one TUNEWELL_AUDIO names (sdl, null,\n"
    "wav:PATH), the sound device by default.\n";

struct Options {
  std::string out;
  bool null = false;
  bool eq = false;
  double seek = 0.0;
  std::vector<std::string> files;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a == "--null") {
      o.null = true;
    } else if (a == "--eq") {
      o.eq = true;
    } else if (a == "--seek" && i + 1 < argc) {
      char* end = nullptr;
      o.seek = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(o.seek >= 0.0)) return false;
    } else if (a == "--") {
      for (++i; i < argc; ++i) o.files.push_back(argv[i]);
    } else if (a.starts_with("--")) {
      return false;
    } else {
      o.files.push_back(a);
    }
  }
  return !o.files.empty() && !(o.null && !o.out.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(usage, stderr);
    return 2;
  }

  std::unique_ptr<platform::WaveOut> output;
  if (!options.out.empty())
    output = platform::make_wave_out("wav:" + options.out);
  else if (options.null)
    output = platform::make_wave_out("null");
  else
    output = platform::make_wave_out_from_env();

  audio::PlayerPCM player(std::move(output));
  audio::EqualizerPCM equalizer;
  if (options.eq) {
    equalizer.set_frequency(80.0);
    equalizer.set_width(2.0);
    equalizer.set_amplitude(8.0);
  }
  audio::connect<audio::PCMData>(&equalizer, &player);

  int status = 0;
  std::int64_t frames_total = 0;
  double audio_seconds = 0.0;
  const double wall_start = platform::sys::seconds_since_start();
  const double cpu_start = platform::sys::process_cpu_seconds();

  for (const std::string& file : options.files) {
    std::unique_ptr<audio::PlayChain> chain = audio::create_play_chain(os::from_native_path(file));
    if (!chain) {
      std::fprintf(stderr, "tunewell-play: %s: not a recognised audio file\n", file.c_str());
      status = 1;
      continue;
    }
    audio::FileReader* reader = chain->file_reader();
    std::printf("%s  %s  %d ch  %d Hz  %d bit  %.3f s\n", liba::utf16_to_utf8(chain->format_name()).c_str(),
                liba::utf16_to_utf8(chain->title()).c_str(), reader->channels(), reader->sample_rate(),
                reader->bits_per_sample(), reader->length_seconds());
    std::fflush(stdout);

    player.stop();
    audio::connect(chain->provider(), &equalizer);
    equalizer.reset();
    if (options.seek > 0.0) reader->set_position_seconds(options.seek);
    const std::int64_t before = player.frames_played();
    player.play();
    while (!player.is_finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    player.stop();
    audio::connect<audio::PCMData>(chain->provider(), nullptr);

    const std::int64_t frames = player.frames_played() - before;
    frames_total += frames;
    if (reader->sample_rate() > 0) audio_seconds += static_cast<double>(frames) / reader->sample_rate();
  }

  const double wall = platform::sys::seconds_since_start() - wall_start;
  const double cpu = platform::sys::process_cpu_seconds() - cpu_start;
  std::printf("frames played %lld (%.3f s of audio), wall %.3f s, CPU %.3f s, real-time factor %.1f\n",
              static_cast<long long>(frames_total), audio_seconds, wall, cpu,
              wall > 0.0 ? audio_seconds / wall : 0.0);
  return status;
}
