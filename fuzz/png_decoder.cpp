// The PNG decoder and the inflate under it on hostile input: neither may crash, hang or
// allocate beyond what the input justifies. The input is also inflated as a zlib stream
// in both of inflate's forms, which must agree on the outcome and the bytes (up to a
// limit on the output).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/bytes/byte_order.h"
#include "platform/bytes/checksum.h"
#include "skinner/graphics/inflate.h"
#include "skinner/graphics/png_decoder.h"

namespace {

constexpr std::size_t kLimit = 1 << 18;

class Collect : public skinner::InflateSink {
 public:
  bool write(std::span<const std::uint8_t> data) override {
    if (data.size() > kLimit - bytes.size()) return false;
    bytes.insert(bytes.end(), data.begin(), data.end());
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

// A copy of the file with every chunk's CRC made right, so that mutations reach past the
// CRC checks into the chunks' contents.
std::vector<std::uint8_t> with_good_crcs(std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> out(file.begin(), file.end());
  std::size_t pos = 8;
  while (out.size() >= pos + 12) {
    const std::size_t length = platform::load_be32(out.data() + pos);
    if (length > out.size() - pos - 12) break;
    platform::store_be32(out.data() + pos + 8 + length, platform::crc32(out.data() + pos + 4, length + 4));
    pos += 12 + length;
  }
  return out;
}

void check(const skinner::Bitmap& image) {
  if (!image.empty() && image.pixels().size() != static_cast<std::size_t>(image.width()) * image.height()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  check(skinner::PngDecoder::decode(input));
  check(skinner::PngDecoder::decode(with_good_crcs(input)));

  static std::vector<std::uint8_t> flat(kLimit);
  const skinner::InflateResult a = skinner::inflate_zlib(input, flat);
  // The same stream cut in two, streamed.
  const std::span<const std::uint8_t> pieces[2] = {input.first(size / 3), input.subspan(size / 3)};
  Collect sink;
  const skinner::InflateResult b = skinner::inflate_zlib(pieces, sink);
  // Past the limit the two forms stop at different points, so only compare below it.
  const auto full = skinner::InflateStatus::output_full;
  if (a.status == full || b.status == full) return 0;
  if (a.status != b.status) abort();
  if (a.status == skinner::InflateStatus::ok &&
      (a.written != sink.bytes.size() || a.consumed != b.consumed ||
       std::memcmp(flat.data(), sink.bytes.data(), a.written) != 0))
    abort();
  return 0;
}
