#pragma once
// Finds MPEG audio frames in a file and hands them out one at a time as MP3Data (the frame
// and the bytes after it, 2,000 in all) for DecoderMP3. It locks on to the stream with two
// consecutive frames of the same kind and skips anything between frames byte by byte.
//
// Position unit: the byte of the audio, counted from the first frame; the audio ends where
// the tags at the end of the file (APE, ID3v1) begin. An ID3v2 tag at the start is skipped
// by its size when that size fits the file. A VBR header in the first frame (Xing, Info,
// VBRI) times the stream and maps time to bytes; that frame is not handed out. Without
// one, the stream is timed as constant bit rate from its first frame.
//
// Every search is bounded: each attempt moves the cursor on or reads new bytes, and the
// end of the audio ends it.
//
// Threads: the operations that move the file take the reader's lock; feed releases it
// while pushing. The player thread holds the lock through a read, so the GUI thread's
// queries read what the constructor set (never changed after) and the published position
// (ReaderSeek), and its seeks are posted while a pull holds the lock.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/blocks.h"
#include "audio/file_reader.h"
#include "audio/mp3_frame_header.h"
#include "audio/mp3_vbr_header.h"
#include "audio/pipeline.h"
#include "audio/reader_seek.h"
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
  // is cut short. Frames that disagree with the first are skipped, and so is a frame found
  // by searching (after a seek or garbage) that no frame of the stream follows. The first
  // frame after a seek is marked so that the decoder starts afresh.
  MP3Data& get(MP3Data& out, int count) override;

  bool is_valid() override;
  bool at_end() override;
  std::int32_t channels() override;
  std::int32_t bits_per_sample() override { return 16; }
  std::int32_t sample_rate() override;
  std::int32_t bitrate() override;
  std::int32_t to_position(double seconds) override;
  double to_seconds(std::int32_t bytes) override;
  // The bytes of the audio.
  std::int32_t length() override;
  std::int32_t position() override;
  // Limited to 0 .. length; the next get resynchronises there. Posted, not waited for,
  // while a pull holds the lock.
  void set_position(std::int32_t bytes) override;
  bool feed_seconds(double seconds) override;
  bool feed(std::int32_t bytes) override;

  // The first frame's header: the stream's format.
  MP3FrameHeader first_header();

 private:
  std::int64_t offset_locked() const { return bytes_read_ - fill_ + cursor_; }  // file offset of the cursor
  std::int64_t position_locked() const { return offset_locked() - audio_start_; }
  std::int64_t length_locked() const { return std::max<std::int64_t>(audio_end_ - audio_start_, 0); }
  bool at_end_locked() const { return !valid_ || offset_locked() >= audio_end_; }
  // Under the lock.
  void seek_locked(std::int32_t bytes);
  std::int32_t shown_position_locked() const {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(position_locked(), 0, length_locked()));
  }
  void publish_position() { seek_.publish(shown_position_locked()); }
  // Keeps at least block_bytes unread bytes in the buffer when the audio has them;
  // returns the bytes read from the file.
  std::int32_t refill();
  // Moves the cursor to the next header in the filled part; on failure the cursor is at
  // the end of the filled part.
  bool find_header(MP3FrameHeader& header);
  // find_header across refills; false at the end of the audio.
  bool find_header_in_file(MP3FrameHeader& header);
  // The frame at the cursor is followed by a header of the stream, or by the end of the data.
  bool followed_by_frame(const MP3FrameHeader& header) const;
  // Sets audio_end_ before the APE and ID3v1 tags at the end of the file.
  void find_end_tags();
  // Moves the file after an ID3v2 tag at its start when the tag's size fits the audio.
  void skip_id3v2();

  os::File file_;
  std::int32_t file_length_ = 0;
  std::int64_t audio_start_ = 0;  // file offset of the first frame: position 0
  std::int64_t audio_end_ = 0;    // file offset where the tags at the end begin
  MP3FrameHeader first_;
  bool header_frame_ = false;           // the first frame is a VBR header: it holds no audio
  std::int64_t first_audio_frame_ = 0;  // file offset of the first frame that holds audio
  std::optional<MP3SeekTable> table_;   // from a sound VBR header
  bool seeked_ = false;                 // no frame handed out since the last set_position
  std::int64_t bytes_read_ = 0;  // file offset just after the last byte read into the buffer
  bool valid_ = false;
  liba::CriticalSection lock_;
  ReaderSeek seek_;
  std::vector<std::uint8_t> buffer_;
  std::int32_t fill_ = 0;
  std::int32_t cursor_ = 0;
};

}  // namespace audio
