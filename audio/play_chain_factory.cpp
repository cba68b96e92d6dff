/*
 * Picks a file's format by building each candidate chain in turn and keeping the first whose
 * reader accepts the file. A rejected chain is destroyed before the next is tried, so only one
 * file reader is open at a time.
 */
#include "audio/play_chain_factory.h"

#include "audio/decoder_adpcm.h"
#include "audio/decoder_gsm.h"
#include "audio/decoder_mpc.h"
#include "audio/decoder_vorbis.h"
#include "audio/file_reader_wav_adpcm.h"
#include "audio/file_reader_wav_gsm.h"
#include "audio/file_reader_wav_pcm.h"
#include "audio/play_chain_mp3.h"

namespace audio {

namespace {
template <class Chain>
std::unique_ptr<PlayChain> try_format(std::u16string_view name, std::u16string_view path) {
  // Building the chain opens and parses the file; a rejected chain is freed by its unique_ptr on
  // return.
  auto chain = std::make_unique<Chain>(name, path);
  FileReader* reader = chain->file_reader();
  // A chain with no reader counts as a rejection.
  if (reader && reader->is_valid()) return chain;
  return nullptr;
}
}  // namespace

std::unique_ptr<PlayChain> create_play_chain(std::u16string_view path) {
  // The cheap, strict probes come first; MP3 last, since its frame search accepts almost
  // anything that holds a few consistent frame headers.
  if (auto chain = try_format<PlayChainReaderOnly<FileReaderWAVPCM>>(format_names::pcm, path)) return chain;
  if (auto chain = try_format<PlayChainReaderDecoder<FileReaderWAVADPCM, DecoderADPCM>>(format_names::adpcm, path))
    return chain;
  if (auto chain = try_format<PlayChainReaderDecoder<FileReaderWAVGSM, DecoderGSM>>(format_names::gsm, path))
    return chain;
  // These two decoder types act as readers, so they deliver PCM in reader-only chains.
  if (auto chain = try_format<PlayChainReaderOnly<DecoderVorbis>>(format_names::vorbis, path)) return chain;
  if (auto chain = try_format<PlayChainReaderOnly<DecoderMPC>>(format_names::mpc, path)) return chain;
  if (auto chain = try_format<PlayChainMP3>(format_names::mp3, path)) return chain;
  return nullptr;
}

}  // namespace audio
