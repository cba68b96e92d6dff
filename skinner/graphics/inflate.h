#pragma once
// Decompression of zlib streams (RFC 1950) holding deflate data (RFC 1951): stored, fixed
// Huffman and dynamic Huffman blocks. A preset dictionary is refused.
//
// Two forms: into a buffer the caller sized beforehand (a stream that would write past it
// is rejected), or streamed into a sink through a 96 KiB window, so that memory use
// never depends on the data. The input may come in pieces (the IDAT chunks of a PNG).
// Every malformed code is detected: over-subscribed or incomplete Huffman codes,
// undefined symbols, distances before the start of the data, truncated input.
//
// Pure functions; safe on any thread.
#include <cstddef>
#include <cstdint>
#include <span>

namespace skinner {

enum class InflateStatus {
  ok,
  truncated,            // the input ends inside the stream
  bad_zlib_header,      // not deflate, window over 32 KiB, or header check failed
  preset_dictionary,    // FDICT set: we have no dictionary to offer
  bad_block_type,       // block type 3
  bad_stored_length,    // LEN and NLEN disagree
  bad_code_lengths,     // too many symbols, repeat without a previous length, overrun
  bad_huffman_code,     // over-subscribed or incomplete code, or no end-of-block code
  bad_symbol,           // a length or distance symbol that has no meaning (286, 287, 30, 31)
  distance_too_far,     // a match reaching back before the start of the output
  output_full,          // more data than the output buffer holds, or the sink refused it
  adler_mismatch,       // the data decoded but its Adler-32 differs from the trailer
  out_of_memory,        // the window could not be allocated
};

const char* to_string(InflateStatus status);

struct InflateResult {
  InflateStatus status = InflateStatus::ok;
  std::size_t written = 0;   // bytes of output produced (also on failure)
  std::size_t consumed = 0;  // bytes of input up to the end of the stream (valid on ok)
};

// Receives decompressed data in order, in pieces of any size.
class InflateSink {
 public:
  virtual ~InflateSink() = default;
  // False stops decompression with InflateStatus::output_full.
  virtual bool write(std::span<const std::uint8_t> data) = 0;
};

using InflatePieces = std::span<const std::span<const std::uint8_t>>;

// Raw deflate data, up to and including its final block. Bytes after the final block
// are left alone (consumed tells where the stream ended).
InflateResult inflate_raw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// A zlib stream: header, deflate data, Adler-32 of the output. Bytes after the trailer
// are left alone.
InflateResult inflate_zlib(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// The same with the input in consecutive pieces and the output streamed into the sink.
InflateResult inflate_zlib(InflatePieces in, InflateSink& sink);

}  // namespace skinner
