#include "audio/play_chain_factory.h"

#include "audio/file_reader_wav_pcm.h"

namespace audio {

namespace {
template <class Chain>
std::unique_ptr<PlayChain> try_format(std::u16string_view name, std::u16string_view path) {
  auto chain = std::make_unique<Chain>(name, path);
  FileReader* reader = chain->file_reader();
  if (reader && reader->is_valid()) return chain;
  return nullptr;
}
}  // namespace

std::unique_ptr<PlayChain> create_play_chain(std::u16string_view path) {
  // Order: WAV PCM, WAV ADPCM, WAV GSM, Vorbis, Musepack, MP3.
  if (auto chain = try_format<PlayChainReaderOnly<FileReaderWAVPCM>>(format_names::pcm, path)) return chain;
  return nullptr;
}

}  // namespace audio
