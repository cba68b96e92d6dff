/*
 * Reads PCM from a WAV data chunk, positions being byte offsets into the chunk. get reads whole
 * frames from the file's current offset under the lock, and seek_locked moves the file and
 * publishes the new position in seek_, which position() reads without the lock. A seek asked for
 * while the lock is held is posted to seek_ with the position it will show; get hands seek_ its
 * current position and seek_locked through ReaderSeekPull. feed pulls and pushes up to feed_frames
 * frames at a time, releasing the lock between pulls.
 */
#include "audio/file_reader_wav_pcm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace audio {

namespace {
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
}

FileReaderWAVPCM::FileReaderWAVPCM(std::u16string_view path) : FileReaderWAV(path) {
  parse();
  liba::Lock hold(lock);
  // Publishes where the parse left the file, relative to the data chunk.
  seek_.publish(file.tell() - info_.data_offset);
}

PCMData& FileReaderWAVPCM::get(PCMData& out, int frames) {
  liba::Lock hold(lock);
  out = PCMData();
  if (!valid) return out;
  ReaderSeekPull pull(
      seek_, [this] { return static_cast<std::int32_t>(file.tell() - info_.data_offset); },
      [this](std::int32_t bytes) { seek_locked(bytes); });
  // Bytes to read: frames times block_align, cut to what remains of the data chunk; 4-byte frames,
  // 5,000 frames asked and 8,000 bytes left give min(20,000, 8,000) = 8,000.
  std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(info_.block_align) * std::max(frames, 0),
                                          static_cast<std::int64_t>(length()) - (file.tell() - info_.data_offset));
  // A read longer than what the file still holds would come up short and end the stream;
  // ending it here never allocates for a size field larger than the file.
  std::int64_t left_in_file = static_cast<std::int64_t>(file_size) - file.tell();
  // n <= 0 at the data's end or when frames is 0 or negative.
  if (n <= 0 || n > left_in_file) return out;
  SharedBuffer bytes(static_cast<std::int32_t>(n));
  // A short read also yields an empty block.
  if (file.read(bytes.writable(), bytes.size()) != n) return out;
  out.data = bytes;
  out.channels = info_.channels;
  out.bits_per_sample = info_.bits_per_sample;
  out.sample_rate = info_.sample_rate;
  return out;
}

std::int32_t FileReaderWAVPCM::length() { return info_.data_size; }

std::int32_t FileReaderWAVPCM::position() { return seek_.shown(); }

void FileReaderWAVPCM::set_position(std::int32_t bytes) {
  if (!valid || info_.block_align == 0) return;
  std::unique_lock hold(lock, std::try_to_lock);
  if (hold.owns_lock()) {
    seek_locked(bytes);
    return;
  }
  // The same rounding and range as seek_locked, computed without moving the file, so position()
  // shows at once the value the seek will publish.
  const std::int64_t b = std::clamp<std::int64_t>(static_cast<std::int64_t>(bytes) - bytes % info_.block_align, 0,
                                                  file_size);
  seek_.post(bytes, static_cast<std::int32_t>(std::min(info_.data_offset + b, int32_max) - info_.data_offset));
}

void FileReaderWAVPCM::seek_locked(std::int32_t bytes) {
  // bytes % block_align keeps the sign of bytes, so a positive value is lowered to a whole frame
  // (1,003 with 4-byte frames gives 1,000) and a negative one ends at or below 0, which the clamp
  // raises to 0; the upper bound is the file's size, not the data's length.
  std::int64_t b = static_cast<std::int64_t>(bytes) - bytes % info_.block_align;
  b = std::clamp<std::int64_t>(b, 0, file_size);
  // data_offset + b is held at or below the int32 maximum that File::seek takes.
  file.seek(static_cast<std::int32_t>(std::min(info_.data_offset + b, int32_max)));
  seek_.publish(file.tell() - info_.data_offset);
}

std::int32_t FileReaderWAVPCM::to_position(double seconds) {
  // Truncated to whole frames before scaling, so the result falls on a frame boundary: 1.5 s at
  // 44,100 Hz with 4-byte frames gives 66,150 frames, 264,600 bytes.
  double frames = std::trunc(info_.sample_rate * seconds);
  return saturate_to_int32(frames * info_.block_align);
}

double FileReaderWAVPCM::to_seconds(std::int32_t bytes) {
  // A zero block_align or rate gives 0 instead of dividing by zero.
  if (info_.block_align == 0 || info_.sample_rate == 0) return 0.0;
  return static_cast<double>(bytes) / info_.block_align / info_.sample_rate;
}

bool FileReaderWAVPCM::feed_seconds(double seconds) { return feed(to_position(seconds)); }

// The reader's lock is held only inside get: pushing takes the consumers' locks, which a
// pull takes before the reader's.
bool FileReaderWAVPCM::feed(std::int32_t bytes) {
  std::int32_t block_align;
  {
    liba::Lock hold(lock);
    if (!valid || info_.block_align == 0) return false;
    block_align = info_.block_align;
  }
  std::int64_t delivered = 0;
  while (delivered < bytes) {
    // Bytes still owed, rounded up to whole frames: 10 bytes with 4-byte frames asks for 3 frames,
    // 12 bytes, so delivered may pass the request by less than a frame.
    std::int64_t outstanding = (bytes - delivered + block_align - 1) / block_align;
    PCMData block;
    get(block, static_cast<int>(std::min<std::int64_t>(outstanding, feed_frames)));
    // An empty block means the data ended or a read fell short; feed reports false even after
    // earlier pushes.
    if (block.data.empty()) return false;
    push(block);
    delivered += block.data.size();
  }
  return true;
}

}  // namespace audio
