#pragma once
// The frame of one hand-over message, apart from the socket it travels on: the message's
// length (32 bits, little-endian), then that many bytes. The listener reads a frame as
// its bytes arrive, in pieces of any size, never taking a byte beyond the frame.
//
// Threads: any; one object belongs to one thread at a time.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class HandoverFrame {
 public:
  static constexpr std::size_t max_message = 1 << 20;
  static constexpr std::size_t header_size = 4;

  // The frame of `message`; the caller sends no message over max_message.
  static std::string of(std::string_view message);

  // Bytes still missing from the frame: 0 once it is complete, SIZE_MAX when the length
  // it announces is over max_message (the frame is refused).
  std::size_t missing() const;
  // Takes the first bytes of `bytes`, as many as are missing; returns how many it took.
  std::size_t take(std::string_view bytes);
  // The message of a complete frame.
  std::string message() const { return data_.substr(header_size); }

 private:
  std::string data_;
};

}  // namespace platform
