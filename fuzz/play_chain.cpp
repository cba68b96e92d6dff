// Writes arbitrary bytes to a file and opens it as the program does, with the chain
// factory: whatever format accepts it is pulled to its end through the chain's last stage
// and sought at places the input chooses, then pulled again. Nothing may crash, hang or
// allocate without bound, and every block must be well-formed PCM.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "audio/play_chain_factory.h"
#include "foundation/paths.h"
#include "fuzz/input_file.h"

namespace {

using fuzz::check;

// Pulls up to `max_pulls` blocks. Decoded blocks must be whole 16-bit frames, no more than
// asked for; WAV PCM passes the file's own layout through.
void pull(audio::Provider<audio::PCMData>& provider, bool decoded, int max_pulls, int frames) {
  for (int i = 0; i < max_pulls; ++i) {
    audio::PCMData block;
    provider.get(block, frames);
    if (block.data.empty()) return;
    // WAV PCM hands out whatever format its header claims (no channels, no bits, a
    // negative rate); the player's device then refuses to open for it.
    if (!decoded) continue;
    check(block.channels > 0 && block.bits_per_sample == 16 && block.frames() <= frames);
    check(block.data.size() % block.frame_bytes() == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::InputFile input(".bin");
  if (!input.write(data, size)) return 0;
  const std::string& path = input.path();
  std::unique_ptr<audio::PlayChain> chain = audio::create_play_chain(os::from_native_path(path));
  if (!chain) return 0;
  audio::FileReader* reader = chain->file_reader();
  audio::Provider<audio::PCMData>* provider = chain->provider();
  check(reader && provider && reader->is_valid());
  const bool decoded = chain->format_name() != u"PCM";
  reader->channels();
  reader->sample_rate();
  reader->bitrate();
  reader->length_seconds();
  pull(*provider, decoded, 400, 4096);
  // Seeks to positions the input's last bytes choose, in the reader's units and in seconds.
  std::uint32_t seed = 0;
  if (size >= 4) std::memcpy(&seed, data + size - 4, 4);
  std::minstd_rand random(seed);
  const std::int64_t length = reader->length();
  for (int i = 0; i < 3; ++i) {
    const std::int64_t target = static_cast<std::int64_t>(random() % 1000) * (length + 10) / 900 - 5;
    reader->set_position(static_cast<std::int32_t>(target));
    reader->position();
    reader->position_seconds();
    reader->at_end();
    pull(*provider, decoded, 50, 1152);
  }
  reader->set_position_seconds(static_cast<double>(random() % 100) / 10.0);
  pull(*provider, decoded, 50, 16384);
  return 0;
}
