// Feeds arbitrary bytes to the MP3 stream reader and the ID3v1 reader as a file: locks on,
// pulls every frame, seeks to places the input chooses and pulls again, checking that the
// search always ends, that each frame handed out is a header the stream agrees with, and
// that positions stay inside the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "audio/file_reader_mp3.h"
#include "audio/id3v1.h"
#include "foundation/paths.h"
#include "fuzz/input_file.h"

namespace {

using fuzz::check;

// Pulls frames until the stream ends; a frame can never be shorter than 24 bytes, so the
// stream cannot hand out more frames than the file holds bytes / 24.
void pull_all(audio::FileReaderMP3& reader, std::int64_t size) {
  const audio::MP3FrameHeader first = reader.first_header();
  for (std::int64_t frames = 0;; ++frames) {
    check(frames <= size / 24 + 1);
    const std::int32_t before = reader.position();
    audio::MP3Data block;
    reader.get(block, 1);
    if (block.data.empty()) return;
    check(block.data.size() == audio::FileReaderMP3::block_bytes);
    audio::MP3FrameHeader h;
    check(audio::parse_header(block.data.data(), h) && h.same_stream(first));
    check(block.frame_length == h.frame_length);
    check(reader.position() > before && reader.position() <= size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::InputFile input(".mp3");
  if (!input.write(data, size)) return 0;
  const std::string& path = input.path();
  const std::u16string wide = os::from_native_path(path);

  audio::ID3v1 tag;
  tag.read(wide);

  audio::FileReaderMP3 reader(wide);
  // The audio: the file without its tags.
  const std::int64_t length = reader.length();
  check(length >= 0 && length <= static_cast<std::int64_t>(size));
  if (!reader.is_valid()) {
    audio::MP3Data block;
    reader.get(block, 1);
    check(block.data.empty());
    return 0;
  }
  pull_all(reader, length);
  check(reader.at_end() || reader.position() <= length);
  // Seeks chosen by the input's first bytes.
  for (std::size_t i = 0; i < 3 && i * 4 + 4 <= size; ++i) {
    std::int32_t target;
    std::memcpy(&target, data + i * 4, 4);
    reader.set_position(static_cast<std::int32_t>(target % (length + 100)));
    check(reader.position() >= 0 && reader.position() <= length);
    pull_all(reader, length);
  }
  reader.set_position_seconds(1.5);
  check(reader.position() >= 0 && reader.position() <= length);
  const double seconds = reader.length_seconds();
  check(seconds >= 0 && seconds < 1e9);
  return 0;
}
