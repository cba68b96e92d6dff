#pragma once
// Base of the WAV readers that hand out whole compressed blocks of block_align bytes
// (Microsoft ADPCM, GSM 06.10) to a separate decoder. Position unit: the block. The
// length is the whole blocks the `fact` chunk's sample count covers, within the blocks
// the data holds; without a `fact` chunk, or when the writer never finished the file
// (its count is then a placeholder), the blocks the data holds. A trailing partial block
// is never read.
//
// Threads: the operations that move the file take the reader's lock; feed releases it
// while pushing, because a push takes the consumers' locks, which a pull takes before the
// reader's. The player thread holds the lock through a read, so the GUI thread's queries
// read what never changes and the published position (ReaderSeek), and its seeks are
// posted while a pull holds the lock.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "audio/blocks.h"
#include "audio/file_reader_wav.h"
#include "audio/pipeline.h"
#include "audio/reader_seek.h"

namespace audio {

// For the format records' write_extra: appends a `fact` chunk holding the sample count;
// writes the bytes gathered, true when all went.
void append_fact_chunk(std::string& out, std::int32_t samples);
bool write_bytes(os::File& file, const std::string& bytes);

template <class Block>
class FileReaderWAVBlocks : public Provider<Block>, public FileReaderWAV {
 public:
  // Up to `blocks` whole blocks from the current one on, never past length(). When the
  // file ends inside a block, the whole blocks read are returned and the file is moved to
  // the next block boundary.
  Block& get(Block& out, int blocks) override {
    liba::Lock hold(lock);
    out = Block();
    const std::int64_t align = info().block_align;
    if (align == 0) return out;
    ReaderSeekPull pull(seek_, [this] { return block_index_; }, [this](std::int32_t block) { seek_locked(block); });
    std::int64_t n = std::min<std::int64_t>(std::max(blocks, 0), static_cast<std::int64_t>(length()) - block_index_);
    // Never allocate beyond what the file still holds: a hostile `fact` count may promise
    // far more blocks than there are.
    const std::int64_t left = std::max<std::int64_t>(0, static_cast<std::int64_t>(file_size) - file.tell());
    const std::int64_t bytes = std::min(n * align, left);
    if (bytes <= 0) return out;
    SharedBuffer data(static_cast<std::int32_t>(bytes));
    const std::int64_t got = file.read(data.writable(), data.size());
    const std::int64_t whole = got / align;
    if (got != whole * align) move_to(block_index_ + whole);
    block_index_ += static_cast<std::int32_t>(whole);
    if (whole == 0) return out;
    out.data = data.slice(0, static_cast<std::int32_t>(whole * align));
    describe(out);
    return out;
  }

  // 16: the width of the PCM the chain delivers after decoding.
  std::int32_t bits_per_sample() override { return 16; }

  std::int32_t length() override {
    const WAVInfo& wav = info();
    if (wav.block_align == 0) return 0;
    const std::int32_t held = wav.data_size / wav.block_align;
    const std::uint32_t spb = samples_per_block();
    if (!wav.has_fact || wav.data_cut || spb == 0) return held;
    return static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(wav.fact_samples) / spb, held));
  }

  std::int32_t position() override { return seek_.shown(); }

  // Limited to 0 .. length(), so that position() stays a block of the stream.
  void set_position(std::int32_t block) override {
    block = std::clamp(block, 0, length());
    std::unique_lock hold(lock, std::try_to_lock);
    if (!hold.owns_lock()) {
      seek_.post(block, block);
      return;
    }
    seek_locked(block);
  }

  std::int32_t to_position(double seconds) override {
    const std::uint32_t spb = samples_per_block();
    if (spb == 0) return 0;
    return saturate_to_int32(std::trunc(info().sample_rate * seconds / spb));
  }

  double to_seconds(std::int32_t blocks) override {
    if (info().sample_rate == 0) return 0.0;
    return static_cast<double>(samples_per_block()) * blocks / info().sample_rate;
  }

  bool feed_seconds(double seconds) override { return feed(to_position(seconds)); }

  bool feed(std::int32_t blocks) override {
    std::int32_t align;
    {
      liba::Lock hold(lock);
      if (!valid || info().block_align == 0) return false;
      align = info().block_align;
    }
    std::int64_t delivered = 0;
    while (delivered < blocks) {
      Block block;
      get(block, static_cast<int>(std::min<std::int64_t>(blocks - delivered, feed_blocks_)));
      if (block.data.empty()) return false;
      this->push(block);
      delivered += block.data.size() / align;
    }
    return true;
  }

 protected:
  FileReaderWAVBlocks(std::u16string_view path, int feed_blocks) : FileReaderWAV(path), feed_blocks_(feed_blocks) {}

  virtual std::uint16_t samples_per_block() = 0;
  // Sets the format fields of a block read from the file.
  virtual void describe(Block& out) = 0;

 private:
  // Under the lock.
  void seek_locked(std::int32_t block) {
    if (block != block_index_) {
      block_index_ = block;
      move_to(block);
    }
    seek_.publish(block_index_);
  }

  void move_to(std::int64_t block) {
    const std::int64_t offset = info().data_offset + block * info().block_align;
    file.seek(static_cast<std::int32_t>(std::min<std::int64_t>(offset, std::numeric_limits<std::int32_t>::max())));
  }

  const int feed_blocks_;
  std::int32_t block_index_ = 0;
  ReaderSeek seek_;
};

}  // namespace audio
