/*
 * Answers the format queries and the seconds/frames conversions from the fields the subclass sets,
 * and feeds by pulling blocks from the subclass's get and pushing each one until the frames asked
 * for are delivered.
 */
#include "audio/library_decoder_pcm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace audio {

namespace {
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
}  // namespace

std::int32_t LibraryDecoderPCM::channels() {
  return channels_;
}

std::int32_t LibraryDecoderPCM::sample_rate() {
  return rate_;
}

std::int32_t LibraryDecoderPCM::bitrate() {
  return average_bitrate_;
}

std::int32_t LibraryDecoderPCM::to_position(double seconds) {
  // Truncated to whole frames: 2.5 s at 44,100 Hz gives 110,250.
  return saturate_to_int32(std::trunc(rate_ * seconds));
}

double LibraryDecoderPCM::to_seconds(std::int32_t frames) {
  // A rate of 0, left when the file is not the format, gives 0 seconds instead of dividing by
  // zero.
  return rate_ ? static_cast<double>(frames) / rate_ : 0.0;
}

bool LibraryDecoderPCM::feed_seconds(double seconds) { return feed(to_position(seconds)); }

bool LibraryDecoderPCM::feed(std::int32_t frames) {
  if (!is_valid()) return false;
  std::int64_t delivered = 0;
  while (delivered < frames) {
    PCMData block;
    get(block, static_cast<int>(std::min<std::int64_t>(frames - delivered, int32_max)));
    // An empty block ends feeding with false, even after some blocks were pushed.
    if (block.data.empty()) return false;
    push(block);
    delivered += block.frames();
  }
  return true;
}

}  // namespace audio
