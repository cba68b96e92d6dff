#pragma once
// A value sharing a reference-counted block of bytes: copying and slicing share the
// block, writable() makes the bytes private first. A value always refers to a block; a
// default-made value refers to one static block of capacity 0, so that the empty blocks
// every pull starts from cost no allocation. Moving leaves the source such a value.
//
// Threads: the count is atomic, so values sharing one block may live on different threads;
// one value is not to be used by two threads at once.
#include <atomic>
#include <cstdint>

namespace audio {

class SharedBuffer {
 public:
  SharedBuffer();
  // A new block of `size` bytes (negative counts as 0), contents undefined.
  explicit SharedBuffer(std::int32_t size);
  // A new block holding a copy of the bytes.
  SharedBuffer(const void* bytes, std::int32_t size);
  SharedBuffer(const SharedBuffer& other);
  SharedBuffer(SharedBuffer&& other) noexcept;
  SharedBuffer& operator=(const SharedBuffer& other);
  SharedBuffer& operator=(SharedBuffer&& other) noexcept;
  ~SharedBuffer();

  // A value sharing the block, `offset` bytes further on; both are limited to this
  // value's bytes.
  SharedBuffer slice(std::int32_t offset, std::int32_t size) const;
  // The first byte, after copying the value's bytes into a block of their own when the
  // block is shared.
  std::uint8_t* writable();
  void fill(std::uint8_t byte);

  const std::uint8_t* data() const { return block_->bytes + offset_; }
  std::int32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Values sharing one block (for tests of the sharing itself).
  bool shares_with(const SharedBuffer& other) const { return block_ == other.block_; }

 private:
  struct Block {
    std::atomic<std::int32_t> count;
    std::uint8_t* bytes;
    std::int32_t capacity;
  };
  static Block* new_block(std::int32_t capacity);
  // The shared empty block, with one more reference taken.
  static Block* empty_block();
  static void release(Block* block);

  Block* block_;
  std::int32_t offset_ = 0;
  std::int32_t size_ = 0;
};

}  // namespace audio
