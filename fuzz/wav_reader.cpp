// The WAV readers over arbitrary bytes: the file is parsed as the chain factory would, then
// pulled with requests of varying size, seeking at random in between; the first blocks go
// through the equalizer as well, and the chain factory pulls the whole file. Nothing may crash, hang or read
// out of bounds, whatever the header claims.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "audio/equalizer_pcm.h"
#include "audio/file_reader_wav_pcm.h"
#include "audio/play_chain_factory.h"
#include "foundation/paths.h"
#include "fuzz/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::InputFile input(".wav");
  const std::string& path = input.path();
  // The first bytes steer the pulls and seeks; all bytes are the file.
  FuzzedDataProvider steer(data, std::min<std::size_t>(size, 64));
  if (!input.write(data, size)) return 0;
  const std::u16string wide = os::from_native_path(path);

  audio::FileReaderWAVPCM reader(wide);
  reader.length_seconds();
  reader.bitrate();
  audio::EqualizerPCM eq;
  eq.set_frequency(80);
  eq.set_width(2);
  eq.set_amplitude(8);
  for (int step = 0; step < 64; ++step) {
    switch (steer.ConsumeIntegralInRange(0, 4)) {
      case 0: reader.set_position(steer.ConsumeIntegral<std::int32_t>()); break;
      case 1: reader.set_position_seconds(steer.ConsumeFloatingPoint<double>()); break;
      case 2: reader.to_seconds(steer.ConsumeIntegral<std::int32_t>()); break;
      default: break;
    }
    audio::PCMData block, out;
    reader.get(block, steer.ConsumeIntegralInRange(-4, 20000));
    if (step < 3) eq.process(out, block);  // the odd formats, without slowing every pull
    if (block.data.empty() && steer.remaining_bytes() == 0) break;
  }
  reader.at_end();
  reader.position_seconds();

  // The chain factory on the same bytes: the whole file pulled through the chain.
  if (auto chain = audio::create_play_chain(wide)) {
    for (int guard = 0; guard < 100000; ++guard) {
      audio::PCMData block;
      chain->provider()->get(block, 16384);
      if (block.data.empty()) break;
    }
  }
  return 0;
}
