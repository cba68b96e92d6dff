/*
 * Builds frames and fills one frame in place. of puts a 32-bit little-endian length before the
 * message. take appends incoming bytes only up to what missing reports: first the four header
 * bytes, then the body the header announces.
 */
#include "platform/instance_channel/handover_frame.h"

#include <algorithm>
#include <cstdint>

#include "platform/bytes/byte_order.h"

namespace platform {

std::string HandoverFrame::of(std::string_view message) {
  std::string frame(header_size, '\0');
  store_le32(frame.data(), static_cast<std::uint32_t>(message.size()));
  frame += message;
  return frame;
}

std::size_t HandoverFrame::missing() const {
  if (data_.size() < header_size) return header_size - data_.size();
  const std::uint32_t size = load_le32(data_.data());
  if (size > max_message) return SIZE_MAX;
  // For a 5-byte message with the 4 header bytes held, 4 + 5 - 4 = 5 bytes remain.
  return header_size + size - data_.size();
}

std::size_t HandoverFrame::take(std::string_view bytes) {
  const std::size_t wanted = missing();
  if (wanted == SIZE_MAX) return 0;
  const std::size_t n = std::min(wanted, bytes.size());
  data_.append(bytes.data(), n);
  return n;
}

}  // namespace platform
