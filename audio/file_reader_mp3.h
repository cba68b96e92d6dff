#pragma once
// Finds MPEG audio frames in a file and hands them out one at a time as MP3Data (the frame
// and the bytes after it, 2,000 in all) for DecoderMP3. It locks on to the stream with two
// consecutive frames of the same kind, skips anything between frames byte by byte, and
// times the stream as constant bit rate from its first frame. Position unit: the byte of
// the whole file.
//
// Every search is bounded: each attempt moves the cursor on or reads new bytes, and the
// end of the file ends it. An ID3v2 tag at the start is skipped by its size.
//
// Threads: every operation takes the reader's lock; feed releases it while pushing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "audio/blocks.h"
#include "audio/file_reader.h"
#include "audio/mp3_frame_header.h"
#include "audio/pipeline.h"
#include "foundation/file.h"
#include "foundation/nocopy.h"
#include "foundation/thread.h"

namespace audio {

class FileReaderMP3 : public Provider<MP3Data>, public FileReader, liba::Nocopy {
 public:
  static constexpr std::int32_t buffer_bytes = 10000;
  // Bytes handed out per frame; enough for the longest frame of a standard stream.
  static constexpr std::int32_t block_bytes = 2000;

  // Opens the file and looks for two consecutive agreeing frames. An empty file is valid
  // (and at its end at once).
  explicit FileReaderMP3(std::u16string_view path);

  // One frame, whatever `count` is; empty at the end of the stream or when the last frame
  // is cut short. Frames that disagree with the first are skipped.
  MP3Data& get(MP3Data& out, int count) override;

  bool is_valid() override;
  bool at_end() override;
  std::int32_t channels() override;
  std::int32_t bits_per_sample() override { return 16; }
  std::int32_t sample_rate() override;
  std::int32_t bitrate() override;
  std::int32_t to_position(double seconds) override;
  double to_seconds(std::int32_t bytes) override;
  // The file's size at opening.
  std::int32_t length() override;
  std::int32_t position() override;
  // Limited to the audio start .. the file's size; the next get resynchronises there.
  void set_position(std::int32_t bytes) override;
  bool feed_seconds(double seconds) override;
  bool feed(std::int32_t bytes) override;

  // The first frame's header: the stream's format.
  MP3FrameHeader first_header();

 private:
  std::int64_t position_locked() const { return bytes_read_ - fill_ + cursor_; }
  bool at_end_locked() const { return !valid_ || position_locked() >= file_length_; }
  // Keeps at least block_bytes unread bytes in the buffer when the file has them;
  // returns the bytes read from the file.
  std::int32_t refill();
  // Moves the cursor to the next header in the filled part; on failure the cursor is at
  // the end of the filled part.
  bool find_header(MP3FrameHeader& header);
  // find_header across refills; false at the end of the file.
  bool find_header_in_file(MP3FrameHeader& header);
  void skip_id3v2();

  os::File file_;
  std::int32_t file_length_ = 0;
  std::int32_t audio_start_ = 0;  // the first byte after an ID3v2 tag at the start
  MP3FrameHeader first_;
  std::int64_t bytes_read_ = 0;  // file offset just after the last byte read into the buffer
  bool valid_ = false;
  liba::CriticalSection lock_;
  std::vector<std::uint8_t> buffer_;
  std::int32_t fill_ = 0;
  std::int32_t cursor_ = 0;
};

}  // namespace audio
