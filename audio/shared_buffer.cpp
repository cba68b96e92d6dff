/*
 * Manages the reference-counted blocks behind SharedBuffer: each value holds one reference,
 * release deletes a block and its bytes when the last reference goes, and writable copies a shared
 * value's bytes into a new private block first.
 */
#include "audio/shared_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace audio {

SharedBuffer::Block* SharedBuffer::new_block(std::int32_t capacity) {
  capacity = std::max<std::int32_t>(capacity, 0);
  Block* block = new Block;
  block->count.store(1);
  block->bytes = capacity ? new std::uint8_t[static_cast<std::size_t>(capacity)] : nullptr;
  block->capacity = capacity;
  return block;
}

void SharedBuffer::release(Block* block) {
  // fetch_sub returns the old count, so 1 means this was the last reference; acq_rel makes writes
  // through other references visible before the delete.
  if (block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete[] block->bytes;
    delete block;
  }
}

SharedBuffer::Block* SharedBuffer::empty_block() {
  // Its own first reference is never released, so it is never deleted.
  static constinit Block empty{1, nullptr, 0};
  empty.count.fetch_add(1, std::memory_order_relaxed);
  return &empty;
}

SharedBuffer::SharedBuffer() : block_(empty_block()) {}

SharedBuffer::SharedBuffer(std::int32_t size) : block_(new_block(size)), size_(block_->capacity) {}

SharedBuffer::SharedBuffer(const void* bytes, std::int32_t size) : SharedBuffer(size) {
  if (size_) std::memcpy(block_->bytes, bytes, static_cast<std::size_t>(size_));
}

SharedBuffer::SharedBuffer(const SharedBuffer& other)
    : block_(other.block_), offset_(other.offset_), size_(other.size_) {
  block_->count.fetch_add(1, std::memory_order_relaxed);
}

SharedBuffer::SharedBuffer(SharedBuffer&& other) noexcept
    : block_(other.block_), offset_(other.offset_), size_(other.size_) {
  other.block_ = empty_block();
  other.offset_ = other.size_ = 0;
}

SharedBuffer& SharedBuffer::operator=(SharedBuffer&& other) noexcept {
  if (this == &other) return *this;
  release(block_);
  block_ = std::exchange(other.block_, empty_block());
  offset_ = std::exchange(other.offset_, 0);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

SharedBuffer& SharedBuffer::operator=(const SharedBuffer& other) {
  // The count is raised before the old block is released, so self-assignment, or assigning from a
  // value sharing the block, cannot free it midway.
  other.block_->count.fetch_add(1, std::memory_order_relaxed);
  release(block_);
  block_ = other.block_;
  offset_ = other.offset_;
  size_ = other.size_;
  return *this;
}

SharedBuffer::~SharedBuffer() { release(block_); }

SharedBuffer SharedBuffer::slice(std::int32_t offset, std::int32_t size) const {
  SharedBuffer out(*this);
  // On a 10-byte value, slice(4, 100) gives offset 4 and size 6; slice(-2, 3) gives offset 0 and
  // size 3.
  offset = std::clamp(offset, 0, size_);
  out.offset_ = offset_ + offset;
  out.size_ = std::clamp(size, 0, size_ - offset);
  return out;
}

std::uint8_t* SharedBuffer::writable() {
  // The private block holds only this value's bytes, so the offset resets to 0; other holders keep
  // the old block.
  if (block_->count.load(std::memory_order_acquire) != 1) {
    Block* own = new_block(size_);
    if (size_) std::memcpy(own->bytes, data(), static_cast<std::size_t>(size_));
    release(block_);
    block_ = own;
    offset_ = 0;
  }
  return block_->bytes + offset_;
}

void SharedBuffer::fill(std::uint8_t byte) {
  if (size_) std::memset(writable(), byte, static_cast<std::size_t>(size_));
}

}  // namespace audio
