#include "audio/file_reader_mp3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/bytes/byte_order.h"

namespace audio {

FileReaderMP3::FileReaderMP3(std::u16string_view path) : file_(path, os::Read), buffer_(buffer_bytes, 0) {
  liba::Lock hold(lock_);
  struct Published {
    FileReaderMP3& reader;
    ~Published() { reader.publish_position(); }
  } published{*this};
  if (!file_.is_ok()) return;
  valid_ = true;
  file_length_ = file_.size();
  if (file_length_ == 0) return;
  find_end_tags();
  skip_id3v2();

  // Lock on: a header, and one that agrees with it right after its frame. A candidate that
  // fails is skipped with its supposed frame.
  std::int32_t first_at = 0;
  for (;;) {
    if (!find_header_in_file(first_)) {
      valid_ = false;
      return;
    }
    refill();
    first_at = cursor_;
    cursor_ = std::min(cursor_ + first_.frame_length, fill_);
    MP3FrameHeader next;
    if (cursor_ < fill_ - 4 && parse_header(&buffer_[cursor_], next) && next.same_stream(first_)) break;
    if (at_end_locked()) break;
  }
  valid_ = !at_end_locked();
  // The first get starts at the first frame, which is still in the buffer (whole, since
  // the next header follows it there).
  cursor_ = first_at;
  audio_start_ = first_audio_frame_ = offset_locked();
  if (!valid_) return;
  const MP3VbrHeader vbr = read_vbr_header(&buffer_[cursor_], first_, length_locked());
  header_frame_ = vbr.present;
  if (header_frame_) first_audio_frame_ += first_.frame_length;
  table_ = vbr.table;
}

void FileReaderMP3::find_end_tags() {
  audio_end_ = file_length_;
  std::uint8_t b[32];
  // ID3v1: the last 128 bytes, beginning "TAG".
  if (audio_end_ >= 128 && file_.seek(static_cast<std::int32_t>(audio_end_ - 128)) && file_.read(b, 3) == 3 &&
      std::memcmp(b, "TAG", 3) == 0)
    audio_end_ -= 128;
  // APE: a 32-byte footer "APETAGEX" whose size counts the items and the footer; a header
  // of 32 bytes more comes before the items when flagged.
  if (audio_end_ >= 32 && file_.seek(static_cast<std::int32_t>(audio_end_ - 32)) && file_.read(b, 32) == 32 &&
      std::memcmp(b, "APETAGEX", 8) == 0) {
    const std::int64_t size = platform::load_le32(b + 12);
    const std::int64_t whole = size + ((platform::load_le32(b + 20) & 0x80000000u) ? 32 : 0);
    if (size >= 32 && whole <= audio_end_) audio_end_ -= whole;
  }
  file_.seek(0);
}

void FileReaderMP3::skip_id3v2() {
  std::uint8_t h[10];
  if (file_.read(h, 10) != 10 || std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
      ((h[6] | h[7] | h[8] | h[9]) & 0x80)) {
    file_.seek(0);
    return;
  }
  const std::int64_t size = (h[6] << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
  const std::int64_t start = 10 + size + ((h[5] & 0x10) ? 10 : 0);  // with the footer, when flagged
  // A tag that claims all the audio is not trusted: the byte search covers it instead.
  if (start >= audio_end_ || !file_.seek(static_cast<std::int32_t>(start))) {
    file_.seek(0);
    return;
  }
  bytes_read_ = start;
}

std::int32_t FileReaderMP3::refill() {
  if (cursor_ <= fill_ - block_bytes) return 0;
  const std::int32_t unread = std::max(fill_ - cursor_, 0);
  if (unread > 0) std::memmove(buffer_.data(), buffer_.data() + cursor_, static_cast<std::size_t>(unread));
  // The tags at the end are never read as audio.
  const std::int64_t room = std::clamp<std::int64_t>(audio_end_ - bytes_read_, 0, buffer_bytes - unread);
  const std::int32_t got = room > 0 ? file_.read(buffer_.data() + unread, static_cast<std::int32_t>(room)) : 0;
  // Stale bytes beyond the filled part are never handed out as data.
  std::fill(buffer_.begin() + unread + got, buffer_.end(), 0);
  cursor_ = 0;
  bytes_read_ += got;
  fill_ = unread + got;
  return got;
}

bool FileReaderMP3::find_header(MP3FrameHeader& header) {
  for (; cursor_ < fill_ - 4; ++cursor_) {
    if (parse_header(&buffer_[cursor_], header)) return true;
  }
  cursor_ = fill_;
  return false;
}

bool FileReaderMP3::find_header_in_file(MP3FrameHeader& header) {
  // Each failed search consumes the filled part; a refill that reads nothing ends it.
  while (!find_header(header)) {
    if (refill() == 0 || at_end_locked()) return false;
  }
  return true;
}

bool FileReaderMP3::followed_by_frame(const MP3FrameHeader& header) const {
  // The refill keeps a whole frame and the next header ahead of the cursor wherever the
  // data has them, so a next header missing from the buffer is past the end of the data.
  const std::int32_t next = cursor_ + header.frame_length;
  if (next > fill_ - 4) return true;
  MP3FrameHeader after;
  return parse_header(&buffer_[next], after) && after.same_stream(first_);
}

MP3Data& FileReaderMP3::get(MP3Data& out, int count) {
  liba::Lock hold(lock_);
  ReaderSeekPull pull(seek_, [this] { return shown_position_locked(); }, [this](std::int32_t bytes) { seek_locked(bytes); });
  out = MP3Data();
  if (at_end_locked()) return out;
  refill();
  MP3FrameHeader header;
  // Where the cursor is not known to stand on a frame, a header may be a false sync in
  // frame data or garbage.
  bool searched = seeked_;
  for (;;) {
    const std::int64_t from = offset_locked();
    if (!find_header_in_file(header)) return out;
    refill();
    const std::int64_t at = offset_locked();
    searched = searched || at != from;
    if (header.same_stream(first_)) {
      if (header_frame_ && at == audio_start_) {
        // The VBR header frame holds no audio.
        cursor_ = std::min(cursor_ + header.frame_length, fill_);
        continue;
      }
      if (!searched || followed_by_frame(header)) break;
    }
    ++cursor_;  // a frame of another kind, or a false sync: look further
    searched = true;
  }
  if (cursor_ + header.frame_length > fill_) {
    // The frame is cut off by the end of the audio: the stream ends.
    cursor_ = fill_;
    return out;
  }
  out.data = SharedBuffer(&buffer_[cursor_], block_bytes);
  out.frame_length = header.frame_length;
  out.after_seek = seeked_;
  out.first_of_stream = offset_locked() == first_audio_frame_;
  seeked_ = false;
  cursor_ += header.frame_length;
  return out;
}

bool FileReaderMP3::is_valid() { return valid_; }

// The published position stops at the length: at or past it is the end.
bool FileReaderMP3::at_end() { return !valid_ || seek_.shown() >= length_locked(); }

std::int32_t FileReaderMP3::channels() { return first_.channels; }

std::int32_t FileReaderMP3::sample_rate() { return first_.sample_rate; }

std::int32_t FileReaderMP3::bitrate() {
  // The mean of the frames that hold audio (the header frame is counted in the bytes, not
  // in the time), in whole kbit/s as frames have them.
  if (table_)
    return saturate_to_int32(
        std::round(std::max(table_->bytes() - first_.frame_length, 0.0) * 8 / table_->duration() / 1000) * 1000);
  return first_.bitrate * 1000;
}

std::int32_t FileReaderMP3::to_position(double seconds) {
  if (table_) return saturate_to_int32(std::trunc(table_->bytes_at(seconds)));
  return saturate_to_int32(std::trunc(first_.bitrate * seconds * 125));
}

double FileReaderMP3::to_seconds(std::int32_t bytes) {
  if (table_) return table_->seconds_at(bytes);
  if (first_.bitrate == 0) return 0.0;
  return static_cast<double>(bytes) * 8 / first_.bitrate * 0.001;
}

std::int32_t FileReaderMP3::length() {
  return static_cast<std::int32_t>(length_locked());  // within the file's 32-bit size
}

std::int32_t FileReaderMP3::position() { return seek_.shown(); }

void FileReaderMP3::set_position(std::int32_t bytes) {
  std::unique_lock hold(lock_, std::try_to_lock);
  if (!hold.owns_lock()) {
    seek_.post(bytes, static_cast<std::int32_t>(std::clamp<std::int64_t>(bytes, 0, length_locked())));
    return;
  }
  seek_locked(bytes);
}

void FileReaderMP3::seek_locked(std::int32_t bytes) {
  const std::int64_t target = audio_start_ + std::clamp<std::int64_t>(bytes, 0, length_locked());
  file_.seek(static_cast<std::int32_t>(target));
  bytes_read_ = target;
  fill_ = cursor_ = 0;
  seeked_ = true;
  publish_position();
}

MP3FrameHeader FileReaderMP3::first_header() { return first_; }

bool FileReaderMP3::feed_seconds(double seconds) {
  const double start = position_seconds();
  while (position_seconds() - start < seconds) {
    MP3Data block;
    get(block, 1);
    if (block.data.empty()) return false;
    push(block);
  }
  return true;
}

bool FileReaderMP3::feed(std::int32_t bytes) {
  const std::int64_t start = position();
  while (position() - start < bytes) {
    MP3Data block;
    get(block, 1);
    if (block.data.empty()) return false;
    push(block);
  }
  return true;
}

}  // namespace audio
