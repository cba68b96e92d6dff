#pragma once
// Reversal of the five PNG row filters (None, Sub, Up, Average, Paeth), in place.
//
// Pure; safe on any thread.
#include <cstddef>
#include <cstdint>

namespace skinner {

// Unfilters one row of `length` bytes filtered with `filter`, against the row above
// (already unfiltered; all zeros for the first row of an image or interlace pass).
// `stride` is the bytes per complete pixel, at least 1. False for an unknown filter.
bool unfilter_row(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                  unsigned stride);

}  // namespace skinner
