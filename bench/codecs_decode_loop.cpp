// Decodes one file to 16-bit PCM and reports the CPU time it took, either through the
// program's own play chain (create_play_chain, pulled as the player pulls) or with a bare
// loop that only calls the codec library, the least any player must do. bench/codecs.sh
// runs both on the same files to measure what the pipeline adds.
//
//   bench_codecs_decode_loop chain FILE
//   bench_codecs_decode_loop bare mp3|vorbis|mpc|gsm FILE
//
// Output: one line "frames N cpu S" (S in seconds). Without arguments it says how to use it
// and succeeds, so that bench/run.sh may run it bare.
#include <gsm.h>
#include <mad.h>
#include <mpc/mpcdec.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "audio/play_chain_factory.h"
#include "foundation/paths.h"
#include "platform/bytes/byte_order.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The decoded samples go here, so that the work cannot be optimised away.
volatile std::int64_t checksum = 0;

void consume(const std::int16_t* samples, std::size_t count) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < count; i += 64) sum += samples[i];
  checksum = checksum + sum;
}

std::vector<std::uint8_t> read_whole(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* f = std::fopen(path, "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

// Through the program's chain, in the player's pulls of 16,384 frames.
std::int64_t chain_loop(const char* path) {
  std::unique_ptr<audio::PlayChain> chain = audio::create_play_chain(os::from_native_path(path));
  if (!chain) return -1;
  std::int64_t frames = 0;
  for (;;) {
    audio::PCMData block;
    chain->provider()->get(block, 16384);
    if (block.data.empty()) return frames;
    consume(reinterpret_cast<const std::int16_t*>(block.data.data()), static_cast<std::size_t>(block.data.size() / 2));
    frames += block.frames();
  }
}

std::int16_t mad_to_16(mad_fixed_t s) {
  s += 1L << (MAD_F_FRACBITS - 16);  // round
  s = std::clamp<mad_fixed_t>(s, -MAD_F_ONE, MAD_F_ONE - 1);
  return static_cast<std::int16_t>(s >> (MAD_F_FRACBITS + 1 - 16));
}

// libmad over the whole file in memory, as madplay does.
std::int64_t mad_loop(const char* path) {
  std::vector<std::uint8_t> bytes = read_whole(path);
  bytes.resize(bytes.size() + MAD_BUFFER_GUARD, 0);
  mad_stream stream;
  mad_frame frame;
  mad_synth synth;
  mad_stream_init(&stream);
  mad_frame_init(&frame);
  mad_synth_init(&synth);
  mad_stream_buffer(&stream, bytes.data(), bytes.size());
  std::vector<std::int16_t> out(1152 * 2);
  std::int64_t frames = 0;
  for (;;) {
    if (mad_frame_decode(&frame, &stream) != 0) {
      if (MAD_RECOVERABLE(stream.error)) continue;
      break;
    }
    mad_synth_frame(&synth, &frame);
    const mad_pcm& pcm = synth.pcm;
    for (unsigned i = 0; i < pcm.length; ++i)
      for (unsigned c = 0; c < pcm.channels; ++c) out[i * pcm.channels + c] = mad_to_16(pcm.samples[c][i]);
    consume(out.data(), pcm.length * pcm.channels);
    frames += pcm.length;
  }
  mad_frame_finish(&frame);
  mad_stream_finish(&stream);
  return frames;
}

// Tremor over stdio, 32 KB reads.
std::int64_t vorbis_loop(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  OggVorbis_File vf;
  if (ov_open(f, &vf, nullptr, 0) != 0) {
    std::fclose(f);
    return -1;
  }
  const int channels = ov_info(&vf, -1)->channels;
  std::vector<char> out(32768);
  std::int64_t bytes = 0;
  int bitstream = 0;
  for (long n; (n = ov_read(&vf, out.data(), static_cast<int>(out.size()), &bitstream)) != 0;) {
    if (n < 0) continue;
    consume(reinterpret_cast<const std::int16_t*>(out.data()), static_cast<std::size_t>(n / 2));
    bytes += n;
  }
  ov_clear(&vf);  // closes the file
  return bytes / (2 * channels);
}

// libmpcdec's demuxer over stdio, floats converted to 16 bits.
std::int64_t mpc_loop(const char* path) {
  mpc_reader reader;
  if (mpc_reader_init_stdio(&reader, path) != MPC_STATUS_OK) return -1;
  mpc_demux* demux = mpc_demux_init(&reader);
  if (!demux) {
    mpc_reader_exit_stdio(&reader);
    return -1;
  }
  mpc_streaminfo info;
  mpc_demux_get_info(demux, &info);
  std::vector<MPC_SAMPLE_FORMAT> samples(MPC_DECODER_BUFFER_LENGTH);
  std::vector<std::int16_t> out(MPC_DECODER_BUFFER_LENGTH);
  std::int64_t frames = 0;
  for (;;) {
    mpc_frame_info frame;
    frame.buffer = samples.data();
    if (mpc_demux_decode(demux, &frame) != MPC_STATUS_OK || frame.bits == -1) break;
    const std::size_t n = frame.samples * info.channels;
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(samples[i] * 32768.0f), -32768L, 32767L));
    consume(out.data(), n);
    frames += frame.samples;
  }
  mpc_demux_exit(demux);
  mpc_reader_exit_stdio(&reader);
  return frames;
}

// libgsm over the data chunk of a WAV49 file (found by a plain chunk walk).
std::int64_t gsm_loop(const char* path) {
  const std::vector<std::uint8_t> bytes = read_whole(path);
  std::size_t at = 12;
  std::size_t data = 0, size = 0;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t n = platform::load_le32(bytes.data() + at + 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      data = at + 8;
      size = std::min<std::size_t>(n, bytes.size() - data);
      break;
    }
    at += 8 + n;
  }
  if (!data) return -1;
  gsm codec = gsm_create();
  int on = 1;
  gsm_option(codec, GSM_OPT_WAV49, &on);
  gsm_signal out[320];
  std::int64_t frames = 0;
  for (std::size_t b = 0; b + 65 <= size; b += 65) {
    gsm_byte* block = const_cast<gsm_byte*>(&bytes[data + b]);
    gsm_decode(codec, block, out);
    gsm_decode(codec, block + 33, out + 160);
    consume(out, 320);
    frames += 320;
  }
  gsm_destroy(codec);
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode.empty()) {
    std::puts("bench_codecs_decode_loop: run by bench/codecs.sh (chain FILE | bare FORMAT FILE)");
    return 0;
  }
  const double start = cpu_seconds();
  std::int64_t frames = -1;
  if (mode == "chain" && argc == 3) {
    frames = chain_loop(argv[2]);
  } else if (mode == "bare" && argc == 4) {
    const std::string format = argv[2];
    if (format == "mp3") frames = mad_loop(argv[3]);
    if (format == "vorbis") frames = vorbis_loop(argv[3]);
    if (format == "mpc") frames = mpc_loop(argv[3]);
    if (format == "gsm") frames = gsm_loop(argv[3]);
  }
  const double cpu = cpu_seconds() - start;
  if (frames < 0) {
    std::fprintf(stderr, "bench_codecs_decode_loop: cannot decode (usage: chain FILE | bare FORMAT FILE)\n");
    return 1;
  }
  std::printf("frames %lld cpu %.3f\n", static_cast<long long>(frames), cpu);
  return 0;
}
