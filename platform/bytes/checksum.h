#pragma once
// The two checksums of the formats the program reads and writes: CRC-32 (ZIP entries,
// PNG chunks) and Adler-32 (the trailer of a zlib stream, inside PNG image data).
//
// Both continue a running value, so data that arrives in pieces gives the checksum of
// the whole: crc32(b + k, n - k, crc32(b, k)) == crc32(b, n), and likewise adler32.
//
// Threads: any thread; pure functions.
#include <cstddef>
#include <cstdint>

namespace platform {

// CRC-32 with the reflected polynomial 0xEDB88320, as ZIP, PNG and zlib's crc32 compute
// it; `previous` is the CRC of the bytes before these (0 for none).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous = 0);

// Adler-32 (RFC 1950); `previous` is the Adler-32 of the bytes before these (1 for none).
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t previous = 1);

}  // namespace platform
