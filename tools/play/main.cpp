// tunewell-play: plays audio files through the program's own audio graph (play chain,
// equalizer, PCM player) to the sound device, a WAV file or nowhere, and reports what it
// played and how fast.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "player/version.h"
#include "tools/play/reporting_wave_out.h"

namespace {

// Printed to stdout for --help and to stderr, with exit status 2, for a usage error.
const char usage[] =
    "usage: tunewell-play [--out FILE.wav | --null] [--eq] [--seek SECONDS] FILE...\n"
    "       tunewell-play --help | --version\n"
    "  --out FILE.wav  write what is played to FILE.wav instead of the sound device; an old\n"
    "                  FILE.wav is replaced, and removed when nothing plays\n"
    "  --null          play to no output, as fast as the files decode\n"
    "  --eq            switch the equalizer on (80 Hz, 2 octaves, +8 dB)\n"
    "  --seek SECONDS  start each file that far in\n"
    "Without --out or --null the output is the one TUNEWELL_AUDIO names (sdl, null,\n"
    "wav:PATH), the sound device by default. Exit status 1 when a file is not recognised\n"
    "or its output refuses it, 2 on a usage error.\n";

// An empty out means no --out was given; a seek of 0 starts each file at its beginning.
struct Options {
  std::string out;
  bool null = false;
  bool eq = false;
  double seek = 0.0;
  std::vector<std::string> files;
};

enum class Request { play, help, version, usage_error };

// --help or --version returns at once, so arguments after it are never checked. An --out or --seek
// given as the last argument has no value; it falls through to the starts_with("--") branch and
// becomes a usage error.
Request parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      return Request::help;
    } else if (a == "--version") {
      return Request::version;
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a == "--null") {
      o.null = true;
    } else if (a == "--eq") {
      o.eq = true;
    } else if (a == "--seek" && i + 1 < argc) {
      char* end = nullptr;
      o.seek = std::strtod(argv[++i], &end);
      // Trailing text is refused, so "1.5s" is a usage error while "1.5" is accepted. The negated
      // comparison refuses negatives and also NaN, for which every comparison is false.
      if (*end != '\0' || !(o.seek >= 0.0)) return Request::usage_error;
    } else if (a == "--") {
      // Everything after "--" is a file to play, even a name that begins with "--".
      for (++i; i < argc; ++i) o.files.push_back(argv[i]);
    } else if (a.starts_with("--")) {
      return Request::usage_error;
    } else {
      o.files.push_back(a);
    }
  }
  // Play needs at least one file; --null together with --out is a usage error.
  return !o.files.empty() && !(o.null && !o.out.empty()) ? Request::play : Request::usage_error;
}

// Empties (or makes) the file --out names before anything plays, so that an old run's
// sound never survives this one, and finds out at once whether it can be written. False
// with the reason when it cannot, or when it is one of the files to play.
bool claim_output(const Options& o, std::string& why) {
  // With an error_code, equivalent reports false when either path does not exist, so an --out file
  // not yet created never matches. The loop refuses only an existing output that is the same file
  // as one of the inputs.
  for (const std::string& file : o.files) {
    std::error_code ec;
    if (std::filesystem::equivalent(o.out, file, ec)) {
      why = o.out + " is also a file to play";
      return false;
    }
  }
  // Mode "wb" truncates an existing file, which empties the output before anything plays.
  std::FILE* f = std::fopen(o.out.c_str(), "wb");
  if (!f) {
    why = "cannot write " + o.out + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (parse(argc, argv, options)) {
    case Request::help: std::fputs(usage, stdout); return 0;
    case Request::version: std::puts("tunewell-play " TUNEWELL_VERSION); return 0;
    case Request::usage_error: std::fputs(usage, stderr); return 2;
    case Request::play: break;
  }
  if (!options.out.empty()) {
    std::string why;
    if (!claim_output(options, why)) {
      std::fprintf(stderr, "tunewell-play: %s\n", why.c_str());
      return 1;
    }
  }

  // --out wins, then --null; without either, the environment chooses the output.
  std::unique_ptr<platform::WaveOut> chosen;
  if (!options.out.empty())
    chosen = platform::make_wave_out("wav:" + options.out);
  else if (options.null)
    chosen = platform::make_wave_out("null");
  else
    chosen = platform::make_wave_out_from_env();
  // The wrapper records failed opens; it is moved into the player, so the tool reads that record
  // only through the reference taken on the next line.
  auto reporting = std::make_unique<tunewell_play::ReportingWaveOut>(std::move(chosen));
  const tunewell_play::ReportingWaveOut& output = *reporting;  // the player's, alive as long as it

  int status = 0;
  bool output_opened = false;
  {
    // This block bounds the player's life, and the reference to the output with it; output_opened
    // carries the result out of the block.
    audio::PlayerPCM player(std::move(reporting));
    audio::EqualizerPCM equalizer;
    if (options.eq) {
      equalizer.set_frequency(80.0);
      equalizer.set_width(2.0);
      equalizer.set_amplitude(8.0);
    }
    // The equalizer stays connected to the player; only each file's provider is reconnected in
    // front of the equalizer.
    audio::connect<audio::PCMData>(&equalizer, &player);

    std::int64_t frames_total = 0;
    double audio_seconds = 0.0;
    const double wall_start = platform::sys::seconds_since_start();
    const double cpu_start = platform::sys::process_cpu_seconds();

    for (const std::string& file : options.files) {
      // create_play_chain returns null for a file it does not recognise; that sets status 1, and
      // the remaining files still play.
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

      // The player is stopped before the new provider is connected and the equalizer reset, so
      // each file starts from a stopped player and a fresh equalizer.
      player.stop();
      audio::connect(chain->provider(), &equalizer);
      equalizer.reset();
      if (options.seek > 0.0) reader->set_position_seconds(options.seek);
      // Snapshots taken so that the frames played and the refusals for this file are differences
      // from these values.
      const std::int64_t before = player.frames_played();
      const int refusals = output.failures();
      player.play();
      while (!player.is_finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      player.stop();
      // The provider is disconnected before the chain is destroyed at the end of the iteration, so
      // the equalizer is not left pointing at it.
      audio::connect<audio::PCMData>(chain->provider(), nullptr);

      const std::int64_t frames = player.frames_played() - before;
      frames_total += frames;
      // Seconds use each file's own rate: 44100 frames at 44100 Hz add 1.0 s. A rate of 0 adds no
      // seconds, though its frames still count.
      if (reader->sample_rate() > 0) audio_seconds += static_cast<double>(frames) / reader->sample_rate();
      // The player ends a stream whose device does not open (and writes why to the log).
      if (output.failures() != refusals) {
        // "played in part" when some frames reached the player before its output refused.
        std::fprintf(stderr, "tunewell-play: %s: %s: %s\n", file.c_str(), frames ? "played in part" : "not played",
                     output.last_reason().c_str());
        status = 1;
      }
    }

    const double wall = platform::sys::seconds_since_start() - wall_start;
    const double cpu = platform::sys::process_cpu_seconds() - cpu_start;
    // Real-time factor is audio seconds over wall seconds: 60 s of audio played in 2 s of wall
    // time gives 30.0. It is 0 when no wall time passed.
    std::printf("frames played %lld (%.3f s of audio), wall %.3f s, CPU %.3f s, real-time factor %.1f\n",
                static_cast<long long>(frames_total), audio_seconds, wall, cpu,
                wall > 0.0 ? audio_seconds / wall : 0.0);
    // Read while the player, which owns the output, still lives.
    output_opened = output.opened();
  }
  // The output file was emptied at the start; with nothing played into it, it goes.
  if (!options.out.empty() && !output_opened) std::remove(options.out.c_str());
  return status;
}
