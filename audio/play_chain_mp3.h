#pragma once
// The MP3 play chain: FileReaderMP3 and DecoderMP3, titled by the file's ID3v1 title when
// it has one.
#include <string_view>

#include "audio/decoder_mp3.h"
#include "audio/file_reader_mp3.h"
#include "audio/id3v1.h"
#include "audio/play_chain.h"

namespace audio {

class PlayChainMP3 : public PlayChainReaderDecoder<FileReaderMP3, DecoderMP3> {
 public:
  PlayChainMP3(std::u16string_view format_name, std::u16string_view path)
      : PlayChainReaderDecoder<FileReaderMP3, DecoderMP3>(format_name, path) {
    ID3v1 tag;
    if (tag.read(path) && !tag.title.empty()) title_ = tag.title;
  }
};

}  // namespace audio
